# The programs' --help ends in a paragraph on their exit statuses; in the manual page it
# becomes the EXIT STATUS section.
s/^\.SS "Exit status:"$/.SH "EXIT STATUS"/
s/^Exit status: /.SH "EXIT STATUS"\n/
