.text
__initialize__:
j $31
main:
j $31
