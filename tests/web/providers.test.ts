import { expect, test } from 'vitest';
import { invokePreviewCommand } from '../../web/src/preview/backend';
import { expectEnabled, expectText, expectValue, expectVisible, openPage } from '../support/browser';

test.each<[string, Record<string, string>, string, string, string]>([
  ['googleDrive', {}, 'Connect Google Drive', 'Google Drive', 'oauth'],
  ['dropbox', {}, 'Continue with Dropbox sign-in', 'Dropbox', 'oauth'],
  ['onedrive', {}, 'Continue with Microsoft sign-in', 'OneDrive', 'oauth'],
  ['s3', { 'Bucket / path': 'media' }, 'Connect S3', 'S3', 's3'],
  ['sftp', { Host: 'files.example' }, 'Connect SFTP', 'SFTP', 'sftp'],
])('a new %s profile is connected from its panel', async (kind, required, button, provider, reportKind) => {
  const velto = await openPage();
  await velto.button('New').click();
  await velto.choose('Kind', kind);
  await velto.fill({ Name: 'Mine', Target: 'X:' });
  await expectEnabled(velto.button(button)).toBe(Object.keys(required).length === 0);
  await velto.fill(required);
  expect(await velto.act(button)).toBe(`success | ${provider} connected for 'Mine'. | ${reportKind}`);
  await expectText(velto.panelStatus).toBe('Connected');
  await expectEnabled(velto.button(`Reconnect ${provider}`)).toBe(true);
});

test('the Google Drive panel follows an approval that fails', async () => {
  let failApproval = () => {};
  const failed = new Promise<void>((resolve) => (failApproval = resolve));
  const velto = await openPage({
    async backend(command, args) {
      if (command !== 'connect_google_drive') return invokePreviewCommand(command, args);
      await failed;
      const action = {
        kind: 'oauth',
        success: false,
        stderr: 'Error: failed to get token: oauth2: "access_denied"\nUsage:',
        message: "Google Drive OAuth failed for 'Team Drive'.",
      };
      return { ...((await invokePreviewCommand('save_profile', args)) as object), action };
    },
  });
  await velto.select('Team Drive');
  await velto.field('Name').fill(' ');
  await expectText(velto.panelStatus).toBe('Name + target needed');
  await velto.field('Name').fill('Team Drive');
  await velto.button('Connect Google Drive').click();
  await expectText(velto.panelStatus).toBe('Waiting for approval');
  await expectEnabled(velto.button('Waiting for Google approval')).toBe(false);

  failApproval();
  expect(await velto.takeToast()).toBe(
    'error | Google Drive connection failed for \'Team Drive\'. | Error: failed to get token: oauth2: "access_denied" | oauth',
  );
  await velto.waitFiveSeconds();
  await expectText(velto.panelStatus).toBe('Retry needed');
  await velto.select('Team Drive');
  await expectText(velto.panelStatus).toBe('Ready');
});

test('advanced settings open by hand, stay open over a poll, and change what the panel says', async () => {
  const velto = await openPage();
  const panel = velto.page.locator('.gdrive-panel');
  await velto.select('Team Drive');
  await expectVisible(velto.field('Scope')).toBe(false);
  await panel.getByText('Advanced settings', { exact: true }).click();
  await velto.waitFiveSeconds();
  await velto.fill({ Scope: ' drive.file ', 'OAuth client secret': 'secret' });
  await expectText(panel).toContain("Velto will connect with scope 'drive.file'.");
  await expectEnabled(velto.button('Connect Google Drive')).toBe(false);
  await velto.fill({ 'OAuth client id': 'mine', 'Root folder id': ' 42 ' });
  await velto.act('Connect Google Drive');
  await expectText(panel).toContain('Remote is pinned to root folder id 42.');

  await velto.choose('Kind', 'dropbox');
  await velto.button('Advanced OAuth settings').click();
  await velto.waitFiveSeconds();
  await velto.field('OAuth client id').fill('mine');
  await expectText(panel).toMatch(/Custom Dropbox OAuth app/i);
  expect(await velto.field('OAuth client secret').getAttribute('type')).toBe('password');
});

test('a detected S3 source fills the fields and leaves the bucket alone', async () => {
  const velto = await openPage();
  expect(await velto.act('Auto-detect S3 sources')).toBe('info | Found 2 existing sources.');
  const sources = velto.page.getByRole('listbox', { name: 'Detected S3 sources' }).getByRole('option');

  await sources.first().click();
  expect(await velto.takeToast()).toBe("success | Pre-filled from 'default'.");
  await expectText(velto.dropdown('Provider')).toBe('AWS');
  await expectValue(velto.field('Endpoint')).toBe('');

  await velto.field('Region').fill(' ');
  await velto.choose('Provider', 'RustFS');
  await expectValue(velto.field('Region')).toBe('us-east-1');

  await sources.last().click();
  await expectValue(velto.field('Endpoint')).toBe('http://127.0.0.1:9000');
  await expectValue(velto.field('Bucket / path')).toBe('object-archive/team');
});
