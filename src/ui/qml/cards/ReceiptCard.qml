import QtQuick
import Brisel

// A titled list of key/value lines: the result card with a title and lines alone.
ResultCard {
    objectName: "receiptCard"
}
