/* UTF-16 and UTF-32 code units: the types of u'x', u"...", U'x' and U"...". */
#ifndef __CORVIDA_UCHAR_H
#define __CORVIDA_UCHAR_H
typedef unsigned short char16_t;
typedef unsigned int char32_t;
#endif
