import QtQuick
import Brisel

// The typing dots of an automation's thread on the page background, held still (as with reduced
// motion) so that the picture shows every dot at full strength.
Rectangle {
    color: Theme.bg
    TypingDots {
        x: 24
        y: 24
        reduceMotion: true
    }
}
