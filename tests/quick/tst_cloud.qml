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
        ModeMenu { x: 20; y: 400; app: testApp; deviceLabel: "Brisel 1.2 4B" }
    }
    Component {
        id: promptView
        CloudPrompt { width: 640; app: testApp }
    }
    Component {
        id: settingsView
        CloudSettings { x: 20; y: 20; width: 640; app: testApp }
    }
    Component {
        id: windowView
        RootView { width: 900; height: 760; app: testApp }
    }
    Component {
        id: chipView
        ProofChip { x: 20; y: 20 }
    }

    function init() {
        testApp.model.user = "Ada"
        testApp.model.newChat()
        testApp.toasts.dismiss()
        if (testApp.cloud.hasOwnKey) testApp.cloud.removeKey()
        testApp.cloud.cloudMode = false
        testApp.toasts.dismiss()
    }

    function waitForCheck() {
        tryVerify(() => testApp.cloud.state === "done" || testApp.cloud.state === "failed", 20000)
        compare(testApp.cloud.state, "done")
    }

    function test_switchAddAKeySendAndOpenTheProof() {
        // The mode menu switches to Private Cloud and says so.
        const menu = createTemporaryObject(menuView, test)
        compare(findChild(menu, "modeLabel").text, "Brisel 1.2 4B")
        mouseClick(menu)
        tryCompare(menu.popup, "opened", true)
        mouseClick(findChild(menu.popup.contentItem, "modeCloud"))
        verify(testApp.cloud.cloudMode)
        compare(testApp.toasts.text, "Private Cloud on. The enclave is checked before every message")
        compare(findChild(menu, "modeLabel").text, "Private Cloud")

        // The banner checks the enclave at once, with no key needed, and asks for a key.
        const prompt = createTemporaryObject(promptView, test)
        waitForCheck()
        compare(testApp.cloud.promptTitle, "Private Cloud needs a key")
        compare(findChild(prompt, "promptLine").text,
                "Enclave verified, no key needed for that. Chat needs a VESK AI Cloud key.")
        const addKey = findChild(prompt, "promptAddKey")
        verify(addKey.visible)
        mouseClick(addKey)
        compare(testApp.model.route, "settings")
        compare(testApp.model.takeTabRequest(), "cloud")

        // The key goes in on the settings page, checked by the cloud first.
        const settings = createTemporaryObject(settingsView, test)
        const field = findChild(settings, "keyField")
        field.text = "sk-good-key"
        mouseClick(findChild(settings, "saveKey"))
        tryCompare(testApp.cloud, "hasOwnKey", true, 10000)
        compare(testApp.toasts.text, "Key saved on this computer")
        compare(field.text, "")
        verify(findChild(settings, "removeKey").visible)
        compare(testApp.cloud.promptTitle, "Private Cloud")
        verify(findChild(prompt, "promptProof").visible)

        // A message goes to the cloud; its reply carries the proof the chip shows.
        testApp.model.sendText("What is the ETH price?")
        tryVerify(() => !testApp.model.busy && testApp.cloud.lastReplyProof(testApp.model).headline !== undefined, 20000)
        const proof = testApp.cloud.lastReplyProof(testApp.model)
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
        testApp.cloud.saveKey("sk-good-key")
        tryCompare(testApp.cloud, "hasOwnKey", true, 10000)
        testApp.cloud.cloudMode = true
        testApp.toasts.dismiss()  // its notice would sit over the thread's end
        // A reply from the cloud ends with its chip, which opens the sheet of its checks.
        const field = findChild(root, "composerField")
        field.forceActiveFocus()
        for (const c of "What is the ETH price?") keyClick(c)
        keyClick(Qt.Key_Return)
        tryVerify(() => !testApp.model.busy && testApp.cloud.lastReplyProof(testApp.model).headline !== undefined, 20000)
        const thread = findChild(root, "thread")
        tryCompare(thread, "count", 2)
        tryVerify(() => findChild(thread, "proofChip") !== null && findChild(thread, "proofChip").visible)
        const chip = findChild(thread, "proofChip")
        compare(findChild(chip, "chipHeadline").text, "Verified in a TEE")
        compare(findChild(chip, "chipModel").text, "Qwen3.8-27B")
        compare(chip.proof.verifyURL, testApp.cloud.lastReplyProof(testApp.model).verifyURL)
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
        testApp.cloud.cloudMode = false
        testApp.model.sendText("And now?")
        tryVerify(() => !testApp.model.busy && thread.count === 4, 20000)
        let chips = 0
        for (let i = 0; i < thread.count; ++i) {
            const proof = thread.model.data(thread.model.index(i, 0), 271)  // the proof
            if (proof && proof.headline) ++chips
        }
        compare(chips, 1)
        compare(testApp.cloud.lastReplyProof(testApp.model).headline, undefined)
    }

    function test_theSettingsPageChecksSavesAndRemovesTheKey() {
        const settings = createTemporaryObject(settingsView, test)
        waitForCheck()
        verify(findChild(settings, "seeChecks").visible)
        const again = findChild(settings, "checkAgain")
        mouseClick(again)
        compare(testApp.cloud.state, "checking")
        verify(!again.enabled)
        waitForCheck()
        verify(testApp.cloud.enclaveLine.indexOf("Verified just now, no key needed: ") === 0)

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
        tryCompare(testApp.cloud, "checkingKey", false, 10000)
        compare(findChild(settings, "keyError").text, "VESK AI didn't accept this key. Check it and try again.")
        compare(field.text, "sk-false")
        verify(!testApp.cloud.hasOwnKey)

        field.text = "sk-good-key"
        mouseClick(save)
        tryCompare(testApp.cloud, "hasOwnKey", true, 10000)
        compare(testApp.cloud.keySub, "Saved in the keyring on this device only")
        mouseClick(findChild(settings, "removeKey"))
        compare(testApp.toasts.text, "Key removed")
        verify(!testApp.cloud.hasOwnKey)
        verify(findChild(settings, "keyField").visible)
    }

    function test_theSwitchStoresExactlyCloudOrDevice() {
        const settings = createTemporaryObject(settingsView, test)
        const toggle = findChild(settings, "cloudSwitch")
        verify(!toggle.checked)
        mouseClick(toggle)
        verify(testApp.cloud.cloudMode)
        compare(testApp.cloud.chatMode, "cloud")
        mouseClick(toggle)
        compare(testApp.cloud.chatMode, "device")
    }
}
