.globl main
.text
__initialize__:
j $31
.ent main
main:
.frame $sp,24,$31
subu $sp,$sp,24
sw $16,0($sp)
move $16,$0
L.3:
la $8,-1
lbu $9,msg($16)
sb $9,0($8)
addu $16,$16,1
bne $9,$0,L.3
lw $16,0($sp)
addu $sp,$sp,24
j $31
.end main
.data
msg:
.byte 104; .byte 105
.byte 0
.comm buf,16
.lcomm tmp,0x8
