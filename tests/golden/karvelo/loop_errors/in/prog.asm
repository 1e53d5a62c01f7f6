; Mistakes with loops
        LOOP                    ; no DO
        UNTIL 1                 ; no DO either
        DO COUNT                ; count not known yet: one pass
        DB 1
        LOOP
        DO
        DB 2
        UNTIL DONE              ; condition not known yet: the block closes
        REPEAT LATER            ; count not known yet
        DO 2
LABEL   DB 3                    ; a global label on the second pass
        BNE !ahead
        LOOP
!ahead
COUNT   EQU 2
DONE    EQU 1
LATER   EQU 3
        DO 3
        DB 4
