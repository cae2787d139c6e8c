import { expect, test } from 'vitest';
import {
  expectFocused,
  expectText,
  expectValue,
  expectVisible,
  openPage,
  type VeltoPage,
} from '../support/browser';

const expectOffered = ({ page }: VeltoPage) =>
  expectText(page.locator('.editor-actions cds-button:not([disabled])'));

test('the list shows the profiles, and no field keeps its typing when another is selected', async () => {
  const velto = await openPage();
  await expectText(velto.profiles.locator('.profile-item__meta')).toBe(
    's3 · connected · mounts/object-archive | googleDrive · not connected · mounts/team-drive | ' +
      'sftp · mounts/team-sftp | Velto · connected · mounts/Velto',
  );
  await velto.select('Team Drive');
  await velto.fill({ Options: 'typed', 'Keep Local paths': 'typed' });
  await velto.select('Team SFTP');
  await expectText(velto.selectedProfile).toBe('Team SFTP');
  await expectText(velto.dropdown('Kind')).toBe('sftp');
  await expectValue(velto.field('Options')).toBe('--vfs-cache-mode full');
  await expectValue(velto.field('Keep Local paths')).toBe('');

  await velto.field('Host').fill('typed');
  await velto.button('Refresh').click();
  await expectValue(velto.field('Host')).toBe('files.team.example');
});

test('the action bar offers more as a profile is filled in, connected and mounted', async () => {
  const velto = await openPage();
  await velto.button('New').click();
  await velto.field('Target').fill('  ');
  await expectOffered(velto).toBe('Save profile');

  await velto.fill({ Name: 'Mine', Target: 'X:' });
  await expectOffered(velto).toBe('Save profile | Unmount target');
  expect(await velto.act('Connect Velto')).toBe("success | Velto connected for 'Mine'. | Velto");
  await expectOffered(velto).toBe('Save profile | Mount connected Velto | Unmount target | Delete');

  expect(await velto.act('Mount connected Velto')).toBe("success | Mounted 'Mine'. | mount");
  await expectOffered(velto).toContain('Refresh remote view | Warm listing cache | Cache status | Delete');
  await velto.field('Keep Local paths').fill('a.txt');
  for (const [button, outcome] of [
    ['Prefetch pinned files', 'Keep Local prefetch completed'],
    ['Measure pinned reads', 'Pinned file read measurement completed'],
    ['Refresh remote view', 'Remote view refreshed'],
    ['Warm listing cache', 'Remote listing warm-up started'],
    ['Cache status', 'VFS cache status loaded'],
  ]) {
    expect(await velto.act(button)).toBe(`success | ${outcome} for 'Mine'. | cache`);
  }

  expect(await velto.act('Unmount target')).toBe('success | Unmount completed. | unmount');
  await expectOffered(velto).not.toContain('Cache status');
});

test('a poll leaves the caret, a syllable being composed and an open dropdown alone', async () => {
  const velto = await openPage();
  const input = await velto.page.context().newCDPSession(velto.page);
  const compose = (text: string) =>
    input.send('Input.imeSetComposition', { text, selectionStart: 1, selectionEnd: 1 });

  for (const label of ['Name', 'Notes']) {
    await velto.field(label).fill('[]');
    await velto.page.keyboard.press('ArrowLeft');
    await compose('하');
    await velto.waitFiveSeconds();
    await compose('한');
    await input.send('Input.insertText', { text: '한' });
    await velto.waitFiveSeconds();
    await velto.page.keyboard.type('!');
    await expectValue(velto.field(label)).toBe('[한!]');
  }

  await velto.dropdown('Kind').click();
  await velto.waitFiveSeconds();
  await expectVisible(velto.page.getByRole('option', { name: 'dropbox', exact: true })).toBe(true);
});

test('a name is shown as it is, whatever it looks like', async () => {
  const velto = await openPage();
  const name = '<img src=x> & {{name}} $t(app.lang.ko)';
  await velto.fill({ Name: name, Target: '{{kind}}' });
  expect(await velto.act('Save profile')).toBe(`success | Saved profile '${name}'. | save`);
  await expectText(velto.profiles.first()).toBe(`${name} s3 · connected · {{kind}}`);
  await velto.button('Delete').click();
  await expectText(velto.modal).toContain(`'${name}'`);
});

test('every control is reached, in order, by the Tab key', async () => {
  const velto = await openPage();
  await velto.select('Velto Work');
  await velto.page.clock.pauseAt(Date.now() + 60_000);
  await velto.page.clock.runFor(100);
  const controls = await velto.page.locator('input, textarea, button, [role=combobox]').all();
  expect(controls.length).toBeGreaterThan(30);
  await controls[0].focus();
  for (const control of controls) {
    await expectFocused(control).toBe(true);
    await velto.page.keyboard.press('Tab');
  }
});

test('the adaptive mode can be chosen only while adaptive control is on', async () => {
  const velto = await openPage();
  await velto.select('Team SFTP');
  await expectVisible(velto.page.locator('.adaptive-control cds-dropdown[disabled]')).toBe(true);
  await velto.toggle('Adapt to local machine state').click();
  await velto.choose('Adaptive mode', 'Performance');
  await velto.act('Save profile');
  await expectText(velto.toggle('Adapt to local machine state')).toMatch(/On$/);
  await expectText(velto.dropdown('Adaptive mode')).toBe('Performance');
});
