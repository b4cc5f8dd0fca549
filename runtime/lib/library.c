/* The runtime library as one translation unit: every header's definitions, compiled once with
   `lcc -library` into the object that the link step draws from. */
#include <assert.h>
#include <corvida.h>
#include <ctype.h>
#include <float.h>
#include <inttypes.h>
#include <limits.h>
#include <math.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
