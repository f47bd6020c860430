# Tidies a manual page that help2man wrote from a program's --help: the notation of the
# option parser becomes words, the paragraph on exit statuses its own section, and examples
# stay one to a line. Run as: perl -0777 -pi tidy.pl PAGE
use strict;
use warnings;

# An option's tag line as the parser writes it: "\fB\-\-units\fR N:UINT in [1 \- 64]=1",
# "\fB\-\-line\-speed\fR TEXT:{on,off}=on", "\fB\-\-check\fR Excludes: \fB\-\-list\fR ...".
# Returns the tag line without the notation and what it said, as a sentence for the
# description.
sub tidy_option {
  my ($tag) = @_;
  my @notes;
  if ($tag =~ s/ Excludes: (.*)$//) {
    my @others = split / /, $1;
    my $last = pop @others;
    push @notes, 'Not together with ' . (@others ? join(', ', @others) . ' or ' : '') . "$last.";
  }
  $tag =~ s/ TEXT:\{([^}]*)\}/' ' . join('|', split(m{,}, $1))/e;
  my $default = $tag =~ s/=([^\s=]+)$// ? $1 : undef;
  if ($tag =~ s/:U?INT in \[(\S+) \\- (\S+)\]//) {
    push @notes, "From $1 to $2" . (defined $default ? ", default $default." : '.');
  } elsif (defined $default) {
    push @notes, "Default: $default.";
  }
  return ($tag, join(' ', @notes));
}

my @out;
my $note = '';
my $previous = '';
for my $line (split /\n/, $_) {
  if ($line =~ /^\./ && $note ne '') {
    push @out, '.br', $note;
    $note = '';
  }
  ($line, $note) = tidy_option($line) if $previous eq '.TP' && $line =~ /^\\fB\\-/;
  push @out, $line;
  $previous = $line;
}
push @out, '.br', $note if $note ne '';
$_ = join("\n", @out) . "\n";

# The programs' --help ends in a paragraph on their exit statuses.
s/^\.SS "Exit status:"$/.SH "EXIT STATUS"/m;
s/^Exit status: /.SH "EXIT STATUS"\n/m;

# Examples, one command to a line, not filled into one paragraph.
s{^(\.SH EXAMPLES\n.*?)(?=^\.SH )}{
  my $section = $1;
  $section =~ s/^\.IP\n(.*?)\n\.PP\n/.PP\n.RS 4\n.nf\n$1\n.fi\n.RE\n/gms;
  $section;
}ems;
