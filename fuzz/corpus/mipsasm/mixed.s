.data
table:
.word f
.word g
.half 0x1234
.space 3
.word 0x80000000
.text
__initialize__:
j $31
f:
slt $2,$4,$5
sltiu $3,$4,-1
lui $6,0x1234
mult $4,$5
mflo $2
nop
bgez $2,g
abs.d $f0,$f2
cvt.s.w $f4,$f6
j $31
g:
l.d $f2,8+4($sp)
mul.d $f0,$f2,$f2
c.lt.d $f0,$f2
bc1t main
trunc.w.d $f4,$f0
mfc1 $2,$f4
j $31
main:
la $8,table+4
lw $9,($8)
jal $9
jal f
bltu $2,$3,main
negu $2,$2
div $2,$2,$3
rem $3,$2,$4
sra $2,$2,$3
j $31
