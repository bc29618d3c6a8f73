import QtQuick
import Brisel

// Run entries of an automation's thread: a run whose chat is there, one that waits for approval and
// one whose chat was deleted.
Rectangle {
    id: scene
    color: Theme.bg
    Column {
        x: 28
        y: 28
        width: Math.min(560, scene.width - 56)
        spacing: 20
        RunEntry {
            width: parent.width
            values: ({ run: "Dec 21, 8:53\u202FAM", line: "BTC is at $97,000 and your wallets hold $12,600. Nothing was moved.", needsApproval: false, chat: "c1" })
        }
        RunEntry {
            width: parent.width
            values: ({ run: "Dec 20, 5:00\u202FPM", line: "I prepared the payroll batch for your review.", needsApproval: true, chat: "c2" })
        }
        RunEntry {
            width: parent.width
            values: ({ run: "Dec 19, 9:00\u202FAM", line: "Ran at 09:00.", needsApproval: true, chat: "" })
        }
    }
}
