import QtQuick

// The paper every sheet sits on: a warm off-white, lightened at the very top by a white wash that
// fades out over the first eighth of the height.
Rectangle {
    color: Qt.rgba(248 / 255, 246 / 255, 242 / 255, 1)
    Rectangle {
        // Past its end point the wash is fully clear, so it only needs to cover that band.
        width: parent.width
        height: parent.height * 0.12
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.7) }
            GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0) }
        }
    }
}
