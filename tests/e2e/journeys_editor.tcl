# A plain text editor for the journeys: one Tk text widget with the keyboard focus, driven over
# standard input one command a line, each answered with one line on standard output.
#   get                      -> "TEXT <base64 of the whole text as UTF-8>"
#   set <b64> <index>        -> replaces the text, puts the caret at the Tk index, "OK"
#   own <b64> [<type>[/<format>] <b64>]... -> takes the CLIPBOARD with the text (as STRING and
#                               UTF8_STRING) and each extra target with its data, "OWNED"; a format
#                               other than STRING (INTEGER, say) sends the data's numbers as 32-bit values
# Text arrives and leaves base64-encoded so that any character and line end survives the pipe.
package require Tk

wm title . [lindex $argv 0]
wm geometry . 640x240+200+200
text .t -width 60 -height 10 -undo 0
pack .t -fill both -expand 1
focus .t

proc utf8_from_b64 {b64} {
    return [encoding convertfrom utf-8 [binary decode base64 $b64]]
}

proc answer {line} {
    puts stdout $line
    flush stdout
}

proc command {} {
    if {[gets stdin line] < 0} {
        if {[eof stdin]} { exit 0 }
        return
    }
    set words [split [string trim $line] " "]
    switch -- [lindex $words 0] {
        get {
            answer "TEXT [binary encode base64 [encoding convertto utf-8 [.t get 1.0 end-1c]]]"
        }
        set {
            .t delete 1.0 end
            .t insert 1.0 [utf8_from_b64 [lindex $words 1]]
            .t mark set insert [lindex $words 2]
            answer OK
        }
        own {
            # Tk keeps an ownership it already holds and only swaps the contents, which tells nobody;
            # giving it up first makes every copy a new ownership, as a fresh copy in an editor is.
            selection clear -selection CLIPBOARD
            clipboard clear
            clipboard append -type STRING -- [utf8_from_b64 [lindex $words 1]]
            foreach {target b64} [lrange $words 2 end] {
                lassign [split $target /] type format
                if {$format eq ""} { set format STRING }
                clipboard append -type $type -format $format -- [utf8_from_b64 $b64]
            }
            answer OWNED
        }
        default {
            answer "ERROR unknown command [lindex $words 0]"
        }
    }
}

fconfigure stdin -blocking 0 -encoding utf-8
fileevent stdin readable command
tkwait visibility .
answer READY
