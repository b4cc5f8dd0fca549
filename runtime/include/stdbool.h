/*
 * Provides the C boolean names as macros over the built-in _Bool.
 */
#ifndef __CORVIDA_STDBOOL_H
#define __CORVIDA_STDBOOL_H
#include <corvida.h>

#define bool _Bool
#define true 1
#define false 0
#define __bool_true_false_are_defined 1

#endif
