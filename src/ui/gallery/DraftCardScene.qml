import QtQuick
import Brisel

// Draft cards of new automations: a schedule counted from saving and a manual one with the reader's
// note; `saved` shows them after "Save".
Rectangle {
    id: scene
    property AppRoot app: null
    property bool saved: false
    color: Theme.bg
    Column {
        x: 28
        y: 28
        width: Math.min(560, scene.width - 56)
        spacing: 20
        DraftCard {
            width: parent.width
            saved: scene.saved
            values: ({ draftName: "Remind me to stretch", scheduled: true, when: "In 2 minutes",
                       firstRun: "in 2 minutes after you save", prompt: "Remind me to stretch",
                       draftNote: "Runs on this computer while Brisel is open, each time in a new chat. If Brisel is closed, you get a reminder and it runs when you open it." })
        }
        DraftCard {
            width: parent.width
            saved: scene.saved
            values: ({ draftName: "Check my positions", scheduled: false, when: "When you press Run now",
                       prompt: "Check my positions",
                       draftNote: "Brisel can't plan \"Monday and Friday\" yet, so it runs when you press Run now." })
        }
    }
}
