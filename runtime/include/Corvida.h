/* The platform header under its traditional name. */
#include <corvida.h>
