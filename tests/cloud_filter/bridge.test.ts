// The five commands as the page calls them. Wine has no cldapi.dll, so the replacement layer is given its name.

import { existsSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, onTestFinished, test } from 'vitest';
import { Driver } from '../support/driver';
import { Sandbox } from '../support/sandbox';
import { WineMachine } from '../support/wine';

const getStatus = 'get_windows_cloud_filter_status';
const register = 'register_windows_cloud_sync_root';
const unregister = 'unregister_windows_cloud_sync_root';
const connect = 'connect_windows_cloud_sync_root';
const create = 'create_windows_cloud_placeholders';
const items = [
  { relative_path: 'a.txt', file_size: 12, is_directory: false },
  { relative_path: 'docs/b.txt', file_size: 5, is_directory: false },
  ['docs', 0, true, null],
];

async function expectUnsupported(app: Driver) {
  expect(await app.call(getStatus)).toMatchObject({ is_supported: false, is_registered: false });
  for (const [command, name] of [
    [register, 'CfRegisterSyncRoot'],
    [connect, 'CfConnectSyncRoot'],
    [create, 'CfCreatePlaceholders'],
    [unregister, 'CfUnregisterSyncRoot'],
  ])
    await expect(app.call(command, { items })).rejects.toThrow(`${name} failed with HRESULT: 0x8007017B`);
}

describe('on Linux', () => {
  function newSandbox(): Sandbox {
    const sandbox = new Sandbox();
    onTestFinished(() => sandbox.close());
    return sandbox;
  }

  test('without USERPROFILE there is no default folder', async () => {
    const app = new Driver(newSandbox());
    expect(Object.entries(await app.call(getStatus))).toEqual([
      ['is_supported', false],
      ['is_registered', false],
      ['is_connected', false],
      ['sync_root_path', null],
      ['provider_name', 'Velto'],
      ['provider_version', '1.0.0'],
      ['registered_placeholders_count', 0],
    ]);
    for (const command of [register, connect, create, unregister]) {
      for (const path of [null, undefined])
        await expect(app.call(command, { path, items: [] })).rejects.toThrow(
          'Could not determine Windows sync root path.',
        );
    }
  });

  test('nothing is supported, and no folder is left behind', async () => {
    const sandbox = newSandbox();
    await expectUnsupported(new Driver(sandbox, { env: { USERPROFILE: sandbox.home } }));
    expect(existsSync(sandbox.path('Velto'))).toBe(false);
  });

  test('arguments are read in order, before the command runs', async () => {
    const app = new Driver(newSandbox());
    for (const [command, args, key, detail] of [
      [register, { path: 1 }, 'path', 'invalid type: number, expected a string'],
      [create, { path: false }, 'path', 'invalid type: boolean, expected a string'],
      [create, {}, 'items', `command ${create} missing required key items`],
      [create, { items: null }, 'items', 'invalid type: null, expected a sequence'],
      [create, { items: [...items, { relative_path: 'b' }] }, 'items', 'missing field `file_size`'],
    ] as const)
      await expect(app.call(command, args)).rejects.toThrow(
        `invalid args \`${key}\` for command \`${command}\`: ${detail}`,
      );
  });
});

describe('on Windows', () => {
  let machine: WineMachine;
  beforeAll(() => void (machine = new WineMachine()));
  afterAll(() => machine?.close());

  test('cldapi.dll is taken from the system folder and from nowhere else', async () => {
    for (const folder of [machine.programFolder, 'C:\\Tools'])
      machine.install('velto-replacement-layer.dll', `${folder}\\cldapi.dll`);
    const options = { env: { WINEPATH: 'C:\\Tools' } };
    await expectUnsupported(machine.start(options));

    machine.install('velto-replacement-layer.dll', 'C:\\windows\\system32\\cldapi.dll');
    const app = machine.start(options);
    const root = `${machine.userProfile}\\Velto`;
    const expectStatus = async (is_registered: boolean, is_connected: boolean) =>
      expect(await app.call(getStatus)).toMatchObject({
        is_supported: true,
        is_registered,
        is_connected,
        sync_root_path: root,
        registered_placeholders_count: 0,
      });

    await expectStatus(false, false);
    expect(await app.call(register, { path: null })).toBeNull();
    await expectStatus(true, false);
    expect(await app.call(connect)).toBeNull();
    expect(await app.call(create, { items })).toBe(3);
    await expectStatus(true, true);
    expect(await app.call(unregister, { path: root.toUpperCase() })).toBeNull();
    await expectStatus(false, false);
    expect(existsSync(machine.hostPath(root))).toBe(true);

    // The application ends in order while it is connected.
    await app.call(register);
    await app.call(connect);
    expect(await app.close()).toBe(0);
  });

  test('a sync root that an earlier version registered with other policies is given these', async () => {
    machine.install('velto-replacement-layer.dll', 'C:\\windows\\system32\\cldapi.dll');
    // Files hydrated always in full, which leaves no placeholder to be made, and listings asked for.
    const earlier = { VELTO_TEST_EARLIER_SYNC_ROOT: `${machine.userProfile}\\Velto` };
    const app = machine.start({ env: earlier });
    expect(await app.call(getStatus)).toMatchObject({ is_registered: true, is_connected: false });
    expect(await app.call(register)).toBeNull();
    expect(await app.call(connect)).toBeNull();
    expect(await app.call(create, { items })).toBe(3);
    expect(await app.close()).toBe(0);
  });
});
