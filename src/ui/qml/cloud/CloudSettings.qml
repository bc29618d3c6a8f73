import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The settings page's "Cloud" tab: the chat mode, the user's own API key (checked with the cloud
// before it is kept in the keyring), the cloud model, and the enclave check with its proof. Its
// state is the shared cloud status; coming on screen it reads the key again, loads the models and
// checks the enclave when no check is kept.
Column {
    id: page
    // The app: its cloud status and, for the settings link, its model.
    property AppRoot app: null
    readonly property alias keyField: keyField
    readonly property alias sheet: sheet
    property var shownProof: ({})

    width: 620
    spacing: 0

    function save() {
        if (app) app.cloud.saveKey(keyField.text)
    }
    function openChecks() {
        shownProof = app.cloud.preflightProof
        sheet.open()
    }

    Component.onCompleted: if (visible && app) { app.cloud.clearKeyError(); app.cloud.appeared() }
    onVisibleChanged: if (visible && app) { app.cloud.clearKeyError(); app.cloud.appeared() }

    Connections {
        target: page.app ? page.app.cloud : null
        // A model chosen here, or one replaced because it left the cloud: check the new enclave.
        function onModelChanged() { page.app.cloud.checkAgain() }
        function onKeySaved() {
            keyField.text = ""
            keyField.focus = false
        }
    }

    component SettingRow: Item {
        id: setting
        property string title
        property string sub
        default property alias trailing: slot.data
        width: page.width
        implicitHeight: Math.max(labels.height, slot.childrenRect.height) + 28
        Column {
            id: labels
            y: 14
            width: setting.width - slot.width - 24
            spacing: 3
            Text { width: parent.width; text: setting.title; font.pointSize: Theme.pt(13.5); font.weight: Font.Medium; color: Theme.text; wrapMode: Text.Wrap }
            Text { width: parent.width; visible: text.length > 0; text: setting.sub; font.pointSize: Theme.pt(12.5); color: Theme.muted; wrapMode: Text.Wrap }
        }
        Item {
            id: slot
            anchors.right: parent.right
            y: 14
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    Text {
        width: parent.width
        bottomPadding: 6
        text: "For questions too big for the on-device model. Your prompt goes to an open model on VESK AI Cloud, inside a hardware enclave (a TEE), and only after this computer has checked the enclave's attestation. On-device stays the default."
        font.pixelSize: 13
        color: Theme.muted
        wrapMode: Text.Wrap
    }

    SettingRow {
        title: "Use Private Cloud in chat"
        sub: page.app && page.app.cloud.cloudMode ? "New messages go to the verified enclave" : "Chat answers on this device"
        Switch {
            objectName: "cloudSwitch"
            checked: page.app !== null && page.app.cloud.cloudMode
            Accessible.name: "Private Cloud"
            onToggled: page.app.cloud.cloudMode = checked
        }
    }
    Hairline {}

    SettingRow {
        title: "VESK AI Cloud API key"
        sub: page.app ? page.app.cloud.keySub : ""
        Item {
        readonly property bool own: page.app !== null && page.app.cloud.hasOwnKey
        width: own ? savedRow.width : entry.width
        height: own ? savedRow.height : entry.height
        Row {
            id: savedRow
            anchors.right: parent.right
            visible: parent.own
            spacing: 8
            Text { text: "Saved"; font.pointSize: Theme.pt(12.5); color: Theme.hint; anchors.verticalCenter: parent.verticalCenter }
            PlainCardButton {
                objectName: "removeKey"
                text: "Remove"
                onClicked: page.app.cloud.removeKey()
            }
        }
        Column {
            id: entry
            anchors.right: parent.right
            visible: !parent.own
            spacing: 8
            Row {
                spacing: 8
                TextField {
                    id: keyField
                    objectName: "keyField"
                    width: 240
                    height: 36
                    leftPadding: 12
                    rightPadding: 12
                    echoMode: TextInput.Password
                    placeholderText: page.app ? page.app.cloud.keyPlaceholder : ""
                    placeholderTextColor: Theme.hint
                    font.family: "monospace"
                    font.pointSize: Theme.pt(13.5)
                    color: Theme.text
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
                    Accessible.name: "API key"
                    background: Rectangle {
                        radius: 9
                        color: Theme.bg
                        border.width: 1
                        border.color: keyField.activeFocus ? Theme.faint : Theme.border
                    }
                    onAccepted: page.save()
                }
                BusyIndicator {
                    visible: page.app !== null && page.app.cloud.checkingKey
                    running: visible
                    width: 18
                    height: 18
                    anchors.verticalCenter: parent.verticalCenter
                }
                BlackButton {
                    objectName: "saveKey"
                    text: "Save"
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: page.app !== null && !page.app.cloud.checkingKey && keyField.text.trim().length >= 8
                    onClicked: page.save()
                }
            }
            Text {
                objectName: "keyError"
                visible: text.length > 0
                width: 320
                text: page.app ? page.app.cloud.keyError : ""
                font.pointSize: Theme.pt(12.5)
                color: Theme.red
                wrapMode: Text.Wrap
            }
            Row {
                spacing: 14
                Repeater {
                    model: [["Get a key", page.app ? page.app.cloud.dashboardURL : ""],
                            ["Claim $10 credit", page.app ? page.app.cloud.buildersURL : ""]]
                    delegate: Text {
                        required property var modelData
                        text: modelData[0]
                        font.pointSize: Theme.pt(12.5)
                        font.weight: Font.Medium
                        color: Theme.text
                        ClickArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onActivated: Qt.openUrlExternally(parent.modelData[1])
                        }
                    }
                }
            }
        }
        }
    }
    Hairline {}

    SettingRow {
        title: "Model"
        sub: "Open models VESK runs in TEEs (Intel TDX and NVIDIA confidential GPUs)"
        Item {
            readonly property bool listed: page.app !== null && page.app.cloud.models.length > 0
            width: listed ? modelMenu.width : storedModel.implicitWidth
            height: listed ? modelMenu.height : storedModel.implicitHeight
            Text {
                id: storedModel
                visible: !parent.listed
                text: page.app ? page.app.cloud.model : ""
                font.pointSize: Theme.pt(12.5)
                color: Theme.hint
            }
            ComboBox {
                id: modelMenu
                objectName: "modelMenu"
                visible: parent.listed
                width: 220
                model: page.app ? page.app.cloud.models : []
                textRole: "name"
                valueRole: "id"
                displayText: page.app ? page.app.cloud.modelTitle(page.app.cloud.model) : ""
                currentIndex: page.app ? indexOfValue(page.app.cloud.model) : -1
                onActivated: page.app.cloud.model = currentValue
                background: Rectangle { radius: 9; color: Theme.bg; border.width: 1; border.color: Theme.border }
            }
        }
    }
    Hairline {}

    SettingRow {
        title: "Enclave check"
        sub: page.app ? page.app.cloud.enclaveLine : ""
        Row {
            spacing: 8
            BusyIndicator {
                visible: page.app !== null && page.app.cloud.state === "checking"
                running: visible
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
            }
            PlainCardButton {
                objectName: "seeChecks"
                visible: page.app !== null && page.app.cloud.hasPreflight
                text: "See checks"
                onClicked: page.openChecks()
            }
            PlainCardButton {
                objectName: "checkAgain"
                text: "Check again"
                enabled: page.app !== null && page.app.cloud.state !== "checking"
                onClicked: page.app.cloud.checkAgain()
            }
        }
    }

    Item { width: 1; height: 18 }
    NoteBox {
        width: parent.width
        symbol: "lock"
        tint: Theme.muted
        text: "Brisel has no server. The chat stays on this computer; the prompt leaves it only to the attested enclave, over HTTPS. Money actions from the cloud model only prepare a review: you approve with your wallet password, as always."
    }

    ProofSheet {
        id: sheet
        proof: page.shownProof
    }
}
