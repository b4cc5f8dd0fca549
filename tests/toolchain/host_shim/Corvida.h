#include <corvida.h>
