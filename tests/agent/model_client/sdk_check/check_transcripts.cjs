// Reads the fake model service's transcripts with the official client SDKs and prints
// what each SDK made of them as one JSON line: for each transcript name, the turn or the
// error of every protocol. Each transcript is served under its own path prefix.
// Usage: node check_transcripts.cjs <base URL> <transcript name>...
'use strict';
const OpenAI = require('openai').OpenAI;
const Anthropic = require('@anthropic-ai/sdk').Anthropic;

const [base, ...transcripts] = process.argv.slice(2);

async function chat(base) {
  const client = new OpenAI({ apiKey: 'sk-test', baseURL: base + '/v1', maxRetries: 0 });
  const stream = client.chat.completions.stream({ model: 'test-model', messages: [{ role: 'user', content: 'hi' }] });
  const final = await stream.finalChatCompletion();
  const message = final.choices[0].message;
  return {
    content: message.content,
    toolCalls: (message.tool_calls || []).map((c) => ({ id: c.id, name: c.function.name, arguments: JSON.parse(c.function.arguments) })),
    finish: final.choices[0].finish_reason,
  };
}

async function responses(base) {
  const client = new OpenAI({ apiKey: 'sk-test', baseURL: base + '/v1', maxRetries: 0 });
  const stream = client.responses.stream({ model: 'test-model', input: 'hi' });
  // The SDK hands failure events on as events: a caller reads their message.
  for await (const event of stream) {
    if (event.type === 'response.failed') throw new Error(event.response.error.message);
    if (event.type === 'error') throw new Error(event.message);
  }
  const final = await stream.finalResponse();
  return {
    content: final.output_text,
    toolCalls: final.output.filter((o) => o.type === 'function_call')
      .map((c) => ({ id: c.call_id, name: c.name, arguments: JSON.parse(c.arguments) })),
    finish: final.status,
  };
}

async function anthropic(base) {
  const client = new Anthropic({ apiKey: 'sk-test', baseURL: base, maxRetries: 0 });
  const stream = client.messages.stream({ model: 'claude-test', max_tokens: 1024, messages: [{ role: 'user', content: 'hi' }] });
  const final = await stream.finalMessage();
  return {
    content: final.content.filter((b) => b.type === 'text').map((b) => b.text).join(''),
    reasoning: final.content.filter((b) => b.type === 'thinking').map((b) => b.thinking).join(''),
    signatures: final.content.filter((b) => b.type === 'thinking').map((b) => b.signature),
    toolCalls: final.content.filter((b) => b.type === 'tool_use').map((b) => ({ id: b.id, name: b.name, arguments: b.input })),
    finish: final.stop_reason,
  };
}

async function main() {
  const result = {};
  for (const transcript of transcripts) {
    const seen = {};
    for (const [name, check] of [['chat', chat], ['responses', responses], ['anthropic', anthropic]]) {
      try {
        seen[name] = await check(base + '/' + transcript);
      } catch (error) {
        seen[name] = { error: String(error && error.message ? error.message : error) };
      }
    }
    result[transcript] = seen;
  }
  process.stdout.write(JSON.stringify(result) + '\n');
}

main();
