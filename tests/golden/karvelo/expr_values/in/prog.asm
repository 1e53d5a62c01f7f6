; Expressions from one end to the other
SUM     EQU 2+3*4           ; 14
PROD    EQU (2+3)*4         ; 20
        DB SUM,PROD,10-4-3,-7/2,7/-2,-2*3
        DB 1=1=1,2=2=2,1<2=0,3>2,-1<0,3<>3,2<=2,3>=4
        DB <$1234,>$1234,<$12FF+1,>-1
        DB $FF,$ff,%101,$ 10,'A','a',$41='A'
        DW "AB",*,*+2,* * 2
        DB 6~3,6&3,6|3,1|2&3
        DW ^BIG,^NEG,BIG
BIG     EQU $12345
NEG     EQU -1
        DW LATER/2,LATER*2,LATER
        DB <LATER,>LATER
        RADIX 16
        DB 0FF,10,%11
        RADIX
        DB 10
START   LDA #<TABLE
        LDX #>TABLE
        LDY !count
!count  EQU 3
        LDA !count+1
TABLE   DB 1
LATER   EQU $4321
