import QtQuick
import Brisel

// Runs one tool of a saved server by hand. Each opening starts with empty fields and no output.
ToolRunnerForm {
    id: runner
    property AppRoot app: null
    property string serverId
    property string toolName
    readonly property alias runState: run

    MCPToolRunnerState {
        id: run
        store: runner.app ? runner.app.connectors : null
        serverId: runner.serverId
        toolName: runner.toolName
    }
    name: runner.toolName
    description: run.description
    hasDescription: run.hasDescription
    params: run.params
    busy: run.busy
    canRun: run.canRun
    hasOutput: run.hasOutput
    output: run.output
    failed: run.failed
    onEdited: (name, text) => run.setValue(name, text)
    onRunAsked: run.run()
}
