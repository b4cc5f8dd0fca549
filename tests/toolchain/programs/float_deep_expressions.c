/* More live floating values than temporaries: the left operands go to the stack. */
#include <stdio.h>
int main(void){ volatile double x=1.25,x0=0.5,y0=0.05,x1=1.5,y1=0.15,x2=2.5,y2=0.25,x3=3.5,y3=0.35,x4=4.5,y4=0.45,x5=5.5,y5=0.55,x6=6.5,y6=0.65; double r2 = (x6 - (y6 / ((x5 - (y5 / ((x4 - (y4 / ((x3 - (y3 / ((x2 - (y2 / ((x1 - (y1 / ((x0 - (y0 / (x + 1.5))) + 1.5))) + 1.5))) + 1.5))) + 1.5))) + 1.5))) + 1.5))); printf("%d\n", (int)(r2*1000)); return 0; }
