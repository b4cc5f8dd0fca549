.text
__initialize__:
j $31
main:
addu $sp,$sp,-24
sw $31,16($sp)
la $4,L.2
bge $4,$5,L.1
move $2,$0
L.1:
lw $31,16($sp)
addu $sp,$sp,24
j $31
.rdata
L.2:
.byte 104
.byte 0
