; Macros kept in an include file, used by the main program
        INCLUDE macros.inc
BORDER  EQU $D020
START   SETB BORDER,0           ; text arguments
        SETB BORDER+1,[6]       ; a bracketed argument
        MOVW SRC,DST
        PRINTAT 3,5,MSG
        COUNT 1,2,3
        COUNT
        RTS
SRC     DW $1234
DST     DW 0
MSG     DB "HI",0
        END START
