DATA INCBIN data.bin
 JMP !l
!l NOP
 DUMP part.bin,$0200,$0208
 OUTPUT "game.prg"
 SYMBOL game.sym
 INCBIN missing.bin
