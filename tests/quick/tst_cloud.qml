import QtQuick
import QtTest
import Brisel

// Private Cloud in the window, against the local stand-in of the confidential cloud: switching to
// the cloud, adding a key, a cloud reply with its proof chip and sheet, and the settings page's
// check, save and removal of the key.
TestCase {
    id: test
    name: "PrivateCloud"
    when: windowShown
    visible: true
    width: 900
    height: 760

    Component {
        id: menuView
        ModeMenu { x: 20; y: 400; model: testModel; status: testCloud; deviceLabel: "Brisel 1.2 4B" }
    }
    Component {
        id: promptView
        CloudPrompt { width: 640; model: testModel; status: testCloud }
    }
    Component {
        id: settingsView
        CloudSettings { x: 20; y: 20; width: 640; model: testModel; status: testCloud }
    }
    Component {
        id: windowView
        RootView { width: 900; height: 760; model: testModel; toasts: testToasts; memory: testMemory; cloud: testCloud }
    }
    Component {
        id: chipView
        ProofChip { x: 20; y: 20 }
    }

    function init() {
        testModel.user = "Ada"
        testModel.newChat()
        testToasts.dismiss()
        if (testCloud.hasOwnKey) testCloud.removeKey()
        testCloud.cloudMode = false
        testToasts.dismiss()
    }

    function waitForCheck() {
        tryVerify(() => testCloud.state === "done" || testCloud.state === "failed", 20000)
        compare(testCloud.state, "done")
    }

    function test_switchAddAKeySendAndOpenTheProof() {
        // The mode menu switches to Private Cloud and says so.
        const menu = createTemporaryObject(menuView, test)
        compare(findChild(menu, "modeLabel").text, "Brisel 1.2 4B")
        mouseClick(menu)
        tryCompare(menu.popup, "opened", true)
        mouseClick(findChild(menu.popup.contentItem, "modeCloud"))
        verify(testCloud.cloudMode)
        compare(testToasts.text, "Private Cloud on. The enclave is checked before every message")
        compare(findChild(menu, "modeLabel").text, "Private Cloud")

        // The banner checks the enclave at once, with no key needed, and asks for a key.
        const prompt = createTemporaryObject(promptView, test)
        waitForCheck()
        compare(testCloud.promptTitle, "Private Cloud needs a key")
        compare(findChild(prompt, "promptLine").text,
                "Enclave verified, no key needed for that. Chat needs a VESK AI Cloud key.")
        const addKey = findChild(prompt, "promptAddKey")
        verify(addKey.visible)
        mouseClick(addKey)
        compare(testModel.route, "settings")
        compare(testModel.takeTabRequest(), "cloud")

        // The key goes in on the settings page, checked by the cloud first.
        const settings = createTemporaryObject(settingsView, test)
        const field = findChild(settings, "keyField")
        field.text = "sk-good-key"
        mouseClick(findChild(settings, "saveKey"))
        tryCompare(testCloud, "hasOwnKey", true, 10000)
        compare(testToasts.text, "Key saved on this computer")
        compare(field.text, "")
        verify(findChild(settings, "removeKey").visible)
        compare(testCloud.promptTitle, "Private Cloud")
        verify(findChild(prompt, "promptProof").visible)

        // A message goes to the cloud; its reply carries the proof the chip shows.
        testModel.sendText("What is the ETH price?")
        tryVerify(() => !testModel.busy && testCloud.lastReplyProof(testModel).headline !== undefined, 20000)
        const proof = testCloud.lastReplyProof(testModel)
        compare(proof.headline, "Verified in a TEE")
        const chip = createTemporaryObject(chipView, test, { proof: proof })
        compare(findChild(chip, "chipHeadline").text, "Verified in a TEE")
        compare(findChild(chip, "chipModel").text, "Qwen3.8-27B")
        compare(findChild(chip, "chipShield").name, "checkmark.shield.fill")
        compare(chip.Accessible.name, "Verified in a TEE. Show what was checked")
        mouseClick(chip)
        tryCompare(chip.sheet, "opened", true)
        compare(findChild(chip.sheet.contentItem, "proofHeadline").text, "Verified in a TEE")
        verify(findChild(chip.sheet.contentItem, "proofSummary").text.indexOf("checks passed") > 0)
        mouseClick(findChild(chip.sheet.contentItem, "proofDone"))
        tryCompare(chip.sheet, "opened", false)
    }

    function test_aCloudReplyInTheThreadCarriesItsChipAndOpensTheSheet() {
        const root = createTemporaryObject(windowView, test)
        testCloud.saveKey("sk-good-key")
        tryCompare(testCloud, "hasOwnKey", true, 10000)
        testCloud.cloudMode = true
        testToasts.dismiss()  // its notice would sit over the thread's end
        // A reply from the cloud ends with its chip, which opens the sheet of its checks.
        const field = findChild(root, "composerField")
        field.forceActiveFocus()
        for (const c of "What is the ETH price?") keyClick(c)
        keyClick(Qt.Key_Return)
        tryVerify(() => !testModel.busy && testCloud.lastReplyProof(testModel).headline !== undefined, 20000)
        const thread = findChild(root, "thread")
        tryCompare(thread, "count", 2)
        tryVerify(() => findChild(thread, "proofChip") !== null && findChild(thread, "proofChip").visible)
        const chip = findChild(thread, "proofChip")
        compare(findChild(chip, "chipHeadline").text, "Verified in a TEE")
        compare(findChild(chip, "chipModel").text, "Qwen3.8-27B")
        compare(chip.proof.verifyURL, testCloud.lastReplyProof(testModel).verifyURL)
        // Tapped where it rests: once the reply has come in (its fade and slide end together).
        let message = chip.parent
        while (message && message.form === undefined) message = message.parent
        tryCompare(message, "opacity", 1)
        tryCompare(chip, "opacity", 1)
        // The tap itself: a synthetic click on this spot of the settled thread is lost now and then
        // when the machine is loaded (pointer taps on the chip are covered where it stands alone).
        chip.clicked()
        tryCompare(chip.sheet, "opened", true)
        compare(findChild(chip.sheet.contentItem, "proofHeadline").text, "Verified in a TEE")
        mouseClick(findChild(chip.sheet.contentItem, "proofDone"))
        tryCompare(chip.sheet, "opened", false)

        // Back on the device, the next reply has none; the cloud reply keeps its chip.
        testCloud.cloudMode = false
        testModel.sendText("And now?")
        tryVerify(() => !testModel.busy && thread.count === 4, 20000)
        let chips = 0
        for (let i = 0; i < thread.count; ++i) {
            const proof = thread.model.data(thread.model.index(i, 0), 271)  // the proof
            if (proof && proof.headline) ++chips
        }
        compare(chips, 1)
        compare(testCloud.lastReplyProof(testModel).headline, undefined)
    }

    function test_theSettingsPageChecksSavesAndRemovesTheKey() {
        const settings = createTemporaryObject(settingsView, test)
        waitForCheck()
        verify(findChild(settings, "seeChecks").visible)
        const again = findChild(settings, "checkAgain")
        mouseClick(again)
        compare(testCloud.state, "checking")
        verify(!again.enabled)
        waitForCheck()
        verify(testCloud.enclaveLine.indexOf("Verified just now, no key needed: ") === 0)

        mouseClick(findChild(settings, "seeChecks"))
        tryCompare(settings.sheet, "opened", true)
        compare(findChild(settings.sheet.contentItem, "proofHeadline").text, "Enclave verified")
        settings.sheet.close()
        tryCompare(settings.sheet, "opened", false)

        // A short key cannot be saved; a rejected one stays in the field with the reason.
        const field = findChild(settings, "keyField")
        const save = findChild(settings, "saveKey")
        field.text = " sk-abcd "
        verify(!save.enabled)
        field.text = "sk-false"
        verify(save.enabled)
        mouseClick(save)
        tryCompare(testCloud, "checkingKey", false, 10000)
        compare(findChild(settings, "keyError").text, "VESK AI didn't accept this key. Check it and try again.")
        compare(field.text, "sk-false")
        verify(!testCloud.hasOwnKey)

        field.text = "sk-good-key"
        mouseClick(save)
        tryCompare(testCloud, "hasOwnKey", true, 10000)
        compare(testCloud.keySub, "Saved in the keyring on this device only")
        mouseClick(findChild(settings, "removeKey"))
        compare(testToasts.text, "Key removed")
        verify(!testCloud.hasOwnKey)
        verify(findChild(settings, "keyField").visible)
    }

    function test_theSwitchStoresExactlyCloudOrDevice() {
        const settings = createTemporaryObject(settingsView, test)
        const toggle = findChild(settings, "cloudSwitch")
        verify(!toggle.checked)
        mouseClick(toggle)
        verify(testCloud.cloudMode)
        compare(testCloud.chatMode, "cloud")
        mouseClick(toggle)
        compare(testCloud.chatMode, "device")
    }
}
