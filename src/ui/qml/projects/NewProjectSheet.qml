import QtQuick
import QtQuick.Layouts
import Brisel

// Creates a project: a name no other project has, an optional description and one of six kinds.
// Create (and Return in either field) makes it, opens its page, says so and closes the sheet.
SheetScaffold {
    id: sheet
    property AppRoot app: null
    readonly property alias state: creating

    title: "New project"
    width: 420
    detents: ["medium", "large"]

    NewProjectState {
        id: creating
        model: sheet.app ? sheet.app.model : null
    }
    function create() { if (creating.create()) sheet.dismiss() }

    ProjectField {
        objectName: "nameField"
        width: parent.width
        label: "Name"
        placeholder: "e.g. ETH staking ladder"
        maximumLength: NameRules.maxLength
        text: creating.name
        onEdited: (text) => creating.name = text
        onSubmitted: sheet.create()
        Component.onCompleted: input.forceActiveFocus()
    }
    Text {
        objectName: "takenNotice"
        visible: creating.taken
        text: "A project with this name already exists."
        font.pointSize: Theme.pt(12)
        color: Theme.red
    }
    ProjectField {
        objectName: "descField"
        width: parent.width
        label: "Description"
        placeholder: "Optional"
        text: creating.desc
        onEdited: (text) => creating.desc = text
        onSubmitted: sheet.create()
    }
    Column {
        width: parent.width
        spacing: 8
        Text {
            text: "Kind"
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
        Flow {
            objectName: "kinds"
            width: parent.width
            spacing: 6
            Repeater {
                model: creating.templates
                delegate: SmallChip {
                    id: chip
                    required property var modelData
                    objectName: "kind_" + modelData.name
                    text: modelData.name
                    on: creating.templateName === modelData.name
                    onClicked: creating.templateName = modelData.name
                    Icon {
                        name: modelData.symbol
                        size: 12
                        color: chip.labelColor
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }
    Text {
        width: parent.width
        text: "The project gets its own chats, files and instructions."
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12)
        color: Theme.hint
    }

    foot: [
        Item { Layout.fillWidth: true },
        SheetButton {
            objectName: "createButton"
            primary: true
            text: "Create"
            enabled: creating.canCreate
            onClicked: sheet.create()
        }
    ]
}
