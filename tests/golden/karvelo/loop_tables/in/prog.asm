; Tables built by loops
; ROWS: the start address of every screen row, low bytes then high bytes
ROWS    MACRO
R       = 0
        DO 25
        DB <(@1+R*40)
R       = R+1
        LOOP
R       = 0
        DO 25
        DB >(@1+R*40)
R       = R+1
        LOOP
        ENDM
LOWS    ROWS $0400
; Powers of two up to 128, with UNTIL
P       = 1
        DO
        DB P
P       = P*2
        UNTIL P>128
; A multiplication table, 4 by 4, with a local label on every row
A       = 1
        DO 4
B       = 1
!row    DO 4
        DB A*B
B       = B+1
        LOOP
        DW !row
A       = A+1
        LOOP
; Eight NOPs for a delay
        REPEAT 8
        NOP
