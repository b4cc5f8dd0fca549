/* Dijkstra's shortest paths on a small road network: 24 junctions joined by one-way roads of
   generated lengths, as a router or a path planner would hold it in an adjacency matrix. Finds
   the shortest distances from every junction, prints one route in full and a checksum of the
   whole distance table. */
#include <stdio.h>

#define NODES 24
#define NO_ROAD 0
#define UNREACHED 0x7FFFFFFF

static int length[NODES][NODES]; /* length[a][b]: the road from a to b, NO_ROAD if none */
static int distance[NODES];
static int previous[NODES];
static char done[NODES];

/* A small linear congruential generator, so the network is the same on every platform. */
static unsigned int seed = 1959;
static unsigned int next_random(void) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
}

static void make_network(void) {
    for (int a = 0; a < NODES; a++) {
        /* A ring keeps every junction reachable; a few random shortcuts make routes interesting. */
        length[a][(a + 1) % NODES] = 10 + (int)(next_random() % 40);
        for (int k = 0; k < 3; k++) {
            int b = (int)(next_random() % NODES);
            if (b != a) length[a][b] = 5 + (int)(next_random() % 90);
        }
    }
}

static void shortest_paths(int source) {
    for (int v = 0; v < NODES; v++) {
        distance[v] = UNREACHED;
        previous[v] = -1;
        done[v] = 0;
    }
    distance[source] = 0;
    for (int round = 0; round < NODES; round++) {
        /* The nearest junction not yet settled; the matrix is small, so a scan beats a heap. */
        int u = -1;
        for (int v = 0; v < NODES; v++)
            if (!done[v] && distance[v] != UNREACHED && (u < 0 || distance[v] < distance[u])) u = v;
        if (u < 0) break;
        done[u] = 1;
        for (int v = 0; v < NODES; v++) {
            int road = length[u][v];
            if (road != NO_ROAD && !done[v] && distance[u] + road < distance[v]) {
                distance[v] = distance[u] + road;
                previous[v] = u;
            }
        }
    }
}

static void print_route(int source, int target) {
    int route[NODES];
    int hops = 0;
    for (int v = target; v >= 0; v = previous[v])
        route[hops++] = v;
    printf("route %d -> %d, length %d:", source, target, distance[target]);
    while (hops > 0)
        printf(" %d", route[--hops]);
    printf("\n");
}

int main(void) {
    make_network();
    unsigned int checksum = 0;
    int longest = 0;
    for (int source = 0; source < NODES; source++) {
        shortest_paths(source);
        for (int v = 0; v < NODES; v++) {
            checksum = checksum * 31u + (unsigned int)distance[v];
            if (distance[v] > longest) longest = distance[v];
        }
        if (source == 0) {
            printf("from 0:");
            for (int v = 0; v < NODES; v++)
                printf(" %d", distance[v]);
            printf("\n");
            print_route(0, NODES / 2);
        }
    }
    printf("dijkstra: %d junctions, longest shortest route %d\n", NODES, longest);
    printf("checksum %08x\n", checksum);
    return 0;
}
