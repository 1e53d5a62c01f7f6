; Mistakes with macros
TWICE   MACRO
        DB @@1
        DB @@2
        ENDM
        TWICE 1                 ; only one argument
        TWICE LATER,2           ; a value reference to a forward label
twice   MACRO                   ; the name is taken
        NOP
TAIL    ENDM
        ENDM                    ; no definition is open
        EXITM                   ; no expansion in progress
ONCE    MACRO
        DB @1
        EXITM
        DB 99
        ENDM
        ONCE 7
LATER   DB 1
OPEN    MACRO
        NOP
