; -bug: < gives the high byte and > the low byte
        DB <$1234,>$1234,<FAR,>FAR
        LDA #<FAR
        LDX #>FAR
        DB 1<2,2>1,<$1234=$12
FAR     EQU $ABCD
