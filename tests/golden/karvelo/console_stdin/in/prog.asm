N QUERY Number of sprites
FAST ASK Use fast code
SLOW ASK Again
BAD QUERY Once more
 PRINT "N=",N," FAST=",FAST," SLOW=",SLOW
