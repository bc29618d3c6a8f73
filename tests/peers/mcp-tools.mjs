// The tools of the test server (mcp-server.mjs): one of each result kind, with schemas of the kinds
// servers send (required and optional fields, type unions, nested objects, enums).

export const tools = [
  {
    name: "echo",
    description: "Says the text again",
    inputSchema: {
      type: "object",
      properties: {
        text: { type: "string", description: "What to say" },
        times: { type: ["integer", "null"], description: "How often" },
        Loud: { type: "boolean" },
      },
      required: ["text"],
    },
  },
  {
    name: "picture",
    description: "Draws a picture",
    inputSchema: {
      type: "object",
      properties: {
        size: { anyOf: [{ type: "number" }, { type: "null" }] },
        tags: { type: "array", items: { type: "string" } },
      },
    },
  },
  { name: "sound", inputSchema: { type: "object" } },
  {
    name: "document",
    description: "Finds a document",
    inputSchema: {
      type: "object",
      properties: {
        query: { type: "string", enum: ["a", "b"] },
        filter: { type: "object", properties: { year: { type: "integer" } } },
        when: { type: "date" },
      },
      required: ["query", "filter"],
    },
  },
  { name: "weather", description: "Today's weather", inputSchema: { type: "object", properties: { city: { type: "string" } } } },
  { name: "fail", description: "Always fails", inputSchema: { type: "object", properties: {} } },
];

const pixel = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAwS2OUAAAAABJRU5ErkJggg==";

export function callTool(name, args) {
  switch (name) {
    case "echo":
      return { content: Array.from({ length: args.times ?? 1 }, () => ({ type: "text", text: String(args.text) })) };
    case "picture":
      return { content: [{ type: "text", text: "a picture" }, { type: "image", data: pixel, mimeType: "image/png" }] };
    case "sound":
      return { content: [{ type: "audio", data: "UklGRg==", mimeType: "audio/wav" }] };
    case "document":
      return {
        content: [
          { type: "resource", resource: { uri: "file:///notes/today.txt", mimeType: "text/plain", text: "notes" } },
          { type: "resource_link", uri: "https://example.com/doc/1", name: "doc" },
          { type: "text", text: "found 2" },
        ],
      };
    case "weather":
      return { content: [], structuredContent: { temperature: 21.5, conditions: "sunny", hourly: [20, 21], city: args.city ?? "" } };
    case "fail":
      return { content: [{ type: "text", text: "Something broke" }], isError: true };
    default:
      throw new Error(`Unknown tool ${name}`);
  }
}
