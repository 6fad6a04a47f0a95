// Reads what a statistics collector received strictly as OpenTelemetry's ExportLogsServiceRequest
// in OTLP's JSON form (the message definitions @opentelemetry/otlp-transformer carries, through
// protobufjs), and lists the game's events in it. A request that is not exactly that message, or
// lacks the game's resource and schema, fails an assertion.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const root = require('@opentelemetry/otlp-transformer/build/src/generated/root.js');
const ExportLogsServiceRequest = root.opentelemetry.proto.collector.logs.v1.ExportLogsServiceRequest;

// One request's body, read strictly as OTLP's JSON form of ExportLogsServiceRequest.
export function decode(request) {
  assert.equal(request.method, 'POST');
  assert.equal(request.url, '/v1/logs');
  assert.match(request.type, /^application\/json/);
  const json = JSON.parse(request.body.toString('utf8'));
  const message = ExportLogsServiceRequest.fromObject(json);
  assert.equal(ExportLogsServiceRequest.verify(message), null);
  // Read back, the message must say exactly what was sent: an unknown or misspelt field, or a value
  // of the wrong kind, is lost or changed on the way and fails here.
  const back = ExportLogsServiceRequest.toObject(message, { longs: String, enums: Number, bytes: String });
  assert.deepEqual(back, json);
  return json;
}

function anyValue(v) {
  if ('stringValue' in v) return v.stringValue;
  if ('boolValue' in v) return v.boolValue;
  if ('intValue' in v) return Number(v.intValue);
  if ('doubleValue' in v) return v.doubleValue;
  throw new Error(`unexpected value ${JSON.stringify(v)}`);
}

export function records(requests) {
  const out = [];
  for (const r of requests) {
    const json = decode(r);
    for (const rl of json.resourceLogs) {
      const resource = Object.fromEntries(rl.resource.attributes.map((a) => [a.key, anyValue(a.value)]));
      assert.equal(resource['service.name'], 'bubblewake');
      assert.match(resource['service.version'], /^\d+\.\d+\.\d+$/);
      for (const sl of rl.scopeLogs) {
        const scope = Object.fromEntries(sl.scope.attributes.map((a) => [a.key, anyValue(a.value)]));
        assert.equal(scope['bubblewake.schema_version'], 1);
        for (const lr of sl.logRecords) {
          const attrs = Object.fromEntries(lr.attributes.map((a) => [a.key, anyValue(a.value)]));
          const values = Object.fromEntries(lr.body.kvlistValue.values.map((a) => [a.key, anyValue(a.value)]));
          out.push({ id: attrs['log.record.uid'], name: attrs['event.name'], time: lr.timeUnixNano, values });
        }
      }
    }
  }
  return out;
}
