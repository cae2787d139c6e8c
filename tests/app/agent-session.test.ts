import { expect } from 'vitest';
import { test } from '../support/fixtures';
import { startWebDav } from '../support/servers';

// The adapter's own address, which the session panel looks for. Another test that needs it fails rather than waits.
const adapterPort = 18780;

test('the session panel sees the adapter in the mount of a connected Velto profile, and only while it is up', async ({
  user,
}) => {
  const adapter = await startWebDav(user, adapterPort);
  const app = user.start();
  const isAdapterMounted = async () => (await app.call('load_dashboard')).agentSessionSync.adapterMounted;

  const { id, target } = await user.connect(app, adapter);
  expect(await isAdapterMounted()).toBe(false);
  expect(await app.act('mount_profile', { id })).toMatchObject({ success: true });
  expect(await isAdapterMounted()).toBe(true);
  await app.call('unmount_target', { target });
  expect(await isAdapterMounted()).toBe(false);
});
