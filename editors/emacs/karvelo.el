;;; karvelo.el --- jump from karvelo messages to the source line  -*- lexical-binding: t -*-

;; karvelo reports every problem as a block of three lines:
;;   *** <the source line>
;;   *** <message>
;;   *** In line <n> of file <name> at location <address>
;; Warnings use +++ in place of ***.  The last line of a block names the
;; file and the line; with this file loaded, M-x compile with "karvelo
;; prog" lets next-error visit each of them.

;;; Code:

(require 'compile)

(add-to-list 'compilation-error-regexp-alist-alist
             '(karvelo
               "^\\(?:\\*\\*\\*\\|\\(\\+\\+\\+\\)\\) In line \\([0-9]+\\) of file \\(.+\\) at location [0-9]+$"
               3 2 nil (1)))
(add-to-list 'compilation-error-regexp-alist 'karvelo)

(provide 'karvelo)
;;; karvelo.el ends here
