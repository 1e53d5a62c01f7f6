; Core dump: ORG leaves a gap, an ORG back keeps the high water mark
SCREEN  EQU $0400
COUNT   = 1
COUNT   = COUNT+1
        RSRESET
XPOS    RS.B 1
YPOS    RS.B 1
VEC     RS.W 2
SIZE    RS.B 0
        LDA #SIZE
        ORG $0300
HIGH    STA SCREEN
        RADIX 16
        DB 10,COUNT
        RADIX
        ORG $0280,$C000
RELOC   JMP RELOC
        ORG $0100
        FREE 100
        FREE $20
        EXEC HIGH
        LONG
        LDA $FB
        LDA $FB
        BANK 2
