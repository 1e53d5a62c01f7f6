; Expression errors: each line reports and assembles what it can
        DB 12AB             ; bad digit for the radix
        DB $1G,%102
        DB (1
        DB 'A
        DB 1/0
        DB 1/LATER          ; silent until LATER is known
        DB 5 6,5)
        DB !loc+GLOB
        DB 1€+2
        NOFORWARD GLOBAL
        DB NEVER
        NOFORWARD CANCEL
LATER   EQU 0
        END
