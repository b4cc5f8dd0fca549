/* Host stand-in for the platform header: on the host the C library does the work and the start-up
   hook is not needed. */
#ifndef CORVIDA_HOST_SHIM_H
#define CORVIDA_HOST_SHIM_H
#include <stdio.h>
#endif
