/* What the three files of this program share. */
extern int shared_total;

const char* shapes_step(int i);
const char* shapes_label(void);
int shapes_count(void);
double shapes_area(double r);

int tally_step(int i);
int tally_count(void);
double tally_scale(double x);
