import QtQuick
import Brisel

// The one rule for anything that moves by itself (a pulse, a spinner, a sheen, the holo clock): it
// moves only while it is shown, its window is on screen and active, someone is at the window and
// motion is not reduced. Put one inside the moving item and bind the loop's `running` to `live`,
// together with whatever says the motion means something (a spinner's work, a watch that waits).
// A window left alone, hidden or minimised then draws no frames.
Item {
    readonly property bool live: visible && Window.window !== null && Window.window.visible
                                 && Window.window.visibility !== Window.Minimized && Window.active
                                 && Presence.awake && !Holo.reduceMotion
}
