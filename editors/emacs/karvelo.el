;;; karvelo.el --- jump from karvelo messages to the source line  -*- lexical-binding: t -*-

;; karvelo reports every problem as a block of three lines after an empty
;; line:
;;   *** <the source line>
;;   *** <message>
;;   *** In line <n> of file <name> at location <address>
;; Warnings use +++ in place of ***.  Some blocks are followed by one detail
;; line that begins with *** (such as "*** (300) for LDA#"); it names no
;; place and is left alone.  The last line of a block names the file and the
;; line; with this file loaded, M-x compile with "karvelo prog.asm" lets
;; next-error visit each of them.  Give the source's name in full: a name
;; without an extension is reported with ".ASM" added, which a file
;; "prog.asm" does not match on Linux.

;;; Code:

(require 'compile)

(add-to-list 'compilation-error-regexp-alist-alist
             '(karvelo
               "^\\(?:\\*\\*\\*\\|\\(\\+\\+\\+\\)\\) In line \\([0-9]+\\) of file \\(.+\\) at location [0-9]+$"
               3 2 nil (1)))
(add-to-list 'compilation-error-regexp-alist 'karvelo)

(provide 'karvelo)
;;; karvelo.el ends here
