 SYSTEM echo hello
 SYSTEM echo made > made.txt
 PRINT "after"
