import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Shapes
import Brisel

// The first-run welcome: a three-word headline, four short facts and the question of what to call
// the user, with a looping film in a rounded panel on the right in wide windows. A name that is not
// all white space, trimmed and cut to 40 characters, goes to `done`.
Rectangle {
    id: login
    signal done(string name)
    property bool shown: false
    readonly property var split: Welcome.layout(width)
    readonly property real headline: split.headline
    readonly property bool canSubmit: Welcome.cleanName(field.text).length > 0

    function submit() {
        const name = Welcome.cleanName(field.text)
        if (name.length > 0)
            login.done(name)
    }

    color: Theme.bg
    // The welcome never puts the keyboard in the name field itself: a click or Tab does.
    Component.onCompleted: shown = true
    FirstFrameGate { id: framed }

    // The page.
    Item {
        id: page
        objectName: "welcomePage"
        width: login.split.page
        height: parent.height
        clip: true

        WelcomeGlow { anchors.fill: parent }
        WelcomeDial {
            objectName: "welcomeDial"
            width: 230
            height: 230
            x: page.width - width + 70
            y: 24
            shown: login.shown
            enabled: false
        }

        ColumnLayout {
            x: 28
            width: Math.min(560, page.width - 56)
            height: parent.height
            spacing: 0

            BriselMark {
                Layout.topMargin: 24
                color: Theme.accent
                markHeight: 20
            }
            Item { Layout.fillHeight: true; Layout.minimumHeight: 28 }

            // The headline: three words whose lines overlap a little.
            Column {
                objectName: "headline"
                spacing: -0.16 * login.headline
                Accessible.role: Accessible.StaticText
                Accessible.name: "Your almighty intern"
                HeadlineWord { text: "Your"; delay: 0 }
                HeadlineWord { text: "almighty"; delay: 80 }
                HeadlineWord { text: "intern."; delay: 160; italic: true }
            }

            GridLayout {
                objectName: "facts"
                Layout.topMargin: 26
                columns: 2
                columnSpacing: 26
                rowSpacing: 8
                opacity: login.shown ? 1 : 0
                Behavior on opacity { SequentialAnimation { PauseAnimation { duration: 350 } NumberAnimation { duration: 800; easing.type: Easing.OutCubic } } }
                Repeater {
                    model: ["Runs offline", "No account", "Keys on this computer", "Nothing leaves it"]
                    delegate: Text { required property string modelData; text: modelData; font.pixelSize: 15; color: Theme.muted }
                }
            }
            Item { Layout.fillHeight: true; Layout.minimumHeight: 28 }

            // The name prompt.
            ColumnLayout {
                id: ask
                objectName: "ask"
                Layout.maximumWidth: 440
                Layout.preferredWidth: 440
                Layout.bottomMargin: 22
                spacing: 12
                opacity: login.shown ? 1 : 0
                transform: Translate { y: login.shown ? 0 : 16; Behavior on y { SequentialAnimation { PauseAnimation { duration: 450 } NumberAnimation { duration: 800; easing.type: Easing.OutCubic } } } }
                Behavior on opacity { SequentialAnimation { PauseAnimation { duration: 450 } NumberAnimation { duration: 800; easing.type: Easing.OutCubic } } }

                Text {
                    Layout.leftMargin: 25
                    text: "What should Brisel call you?"
                    font.pixelSize: 15
                    font.weight: Font.Medium
                    color: Theme.text
                }
                Rectangle {
                    id: capsule
                    objectName: "nameCapsule"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 58
                    radius: height / 2
                    color: "white"
                    border.width: 1
                    border.color: field.activeFocus ? Theme.faint : Theme.border
                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 5
                        spacing: 8
                        TextField {
                            id: field
                            objectName: "nameField"
                            Layout.fillWidth: true
                            Layout.leftMargin: 20
                            placeholderText: "Your name"
                            placeholderTextColor: Theme.hint
                            Accessible.name: "Name"
                            font.pixelSize: 17
                            color: Theme.text
                            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                            background: Item {}
                            leftPadding: 0
                            onAccepted: login.submit()
                        }
                        GlossyRound {
                            objectName: "continueButton"
                            Accessible.name: "Continue"
                            enabled: login.canSubmit
                            onClicked: login.submit()
                        }
                    }
                }
                Item { Layout.preferredHeight: 34 }
            }
        }
    }

    // The film panel, in wide windows only.
    Item {
        objectName: "filmColumn"
        visible: login.split.film > 0
        x: login.split.page
        width: login.split.film
        height: parent.height
        Rectangle {
            id: panel
            x: 4
            y: 28
            width: parent.width - 32
            height: parent.height - 56
            radius: 28
            color: "#2A1A4A"
            clip: true
            // Made after the welcome's first frame, which shows the panel's own colour until the
            // film's first frame is drawn: the media framework's types wait for nothing shown.
            Loader {
                anchors.fill: parent
                active: framed.passed
                sourceComponent: LoopingVideo {
                    objectName: "film"
                    name: "login-film"
                }
            }
            // The film's frames are square: each corner outside the rounding is painted over in the
            // page's colour, which cuts the film to the panel's rounded shape.
            Shape {
                objectName: "filmCorners"
                anchors.fill: parent
                layer.enabled: true
                layer.samples: 4
                ShapePath {
                    strokeWidth: -1
                    fillColor: login.color
                    startX: 0; startY: 0
                    PathLine { x: panel.radius; y: 0 }
                    PathArc { x: 0; y: panel.radius; radiusX: panel.radius; radiusY: panel.radius; direction: PathArc.Counterclockwise }
                    PathLine { x: 0; y: 0 }
                    PathMove { x: panel.width; y: 0 }
                    PathLine { x: panel.width; y: panel.radius }
                    PathArc { x: panel.width - panel.radius; y: 0; radiusX: panel.radius; radiusY: panel.radius; direction: PathArc.Counterclockwise }
                    PathLine { x: panel.width; y: 0 }
                    PathMove { x: panel.width; y: panel.height }
                    PathLine { x: panel.width - panel.radius; y: panel.height }
                    PathArc { x: panel.width; y: panel.height - panel.radius; radiusX: panel.radius; radiusY: panel.radius; direction: PathArc.Counterclockwise }
                    PathLine { x: panel.width; y: panel.height }
                    PathMove { x: 0; y: panel.height }
                    PathLine { x: 0; y: panel.height - panel.radius }
                    PathArc { x: panel.radius; y: panel.height; radiusX: panel.radius; radiusY: panel.radius; direction: PathArc.Counterclockwise }
                    PathLine { x: 0; y: panel.height }
                }
            }
        }
    }

    component HeadlineWord: Text {
        property int delay: 0
        property bool italic: false
        font.family: italic ? Theme.displayLightItalic : Theme.displayLight
        font.pixelSize: login.headline
        font.letterSpacing: -0.025 * login.headline
        color: Theme.text
        Accessible.ignored: true
        opacity: login.shown ? 1 : 0
        transform: Translate {
            y: login.shown ? 0 : 0.6 * login.headline
            Behavior on y { SequentialAnimation { PauseAnimation { duration: delay } NumberAnimation { duration: 1000; easing.type: Easing.OutCubic } } }
        }
        Behavior on opacity { SequentialAnimation { PauseAnimation { duration: delay } NumberAnimation { duration: 1000; easing.type: Easing.OutCubic } } }
    }
}
