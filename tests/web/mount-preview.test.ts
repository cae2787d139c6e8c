import { expect, test } from 'vitest';
import { mountOptionsWithRc, rcPort } from '../../web/src/model/mount-options';
import { buildMountPreview } from '../../web/src/model/mount-preview';
import { blankDraft, type MountProfile } from '../../web/src/model/profile';
import { remoteSpec } from '../../web/src/model/remote-names';

type Fields = Partial<MountProfile>;

test('a profile gives its mount line, its unmount line and its warnings', () => {
  expect(
    buildMountPreview(blankDraft({ id: 'profile-1', source: '/work', target: ' mounts/demo ' })),
  ).toEqual({
    kind: 'velto',
    mountCommand:
      "rclone mount 'velto-profile-1:work' 'mounts/demo' --config '<app-config>/rclone.conf' " +
      '--vfs-cache-mode full --rc --rc-addr 127.0.0.1:57080 --rc-no-auth',
    unmountCommand: "umount 'mounts/demo'",
    warnings: ['Velto is not connected yet. Run Connect Velto first.'],
  });
});

test.each<[Fields, string, string[]]>([
  [{ kind: 's3', s3Bucket: ' ' }, '', ['Target path is required.', 'S3 bucket is required.']],
  [{ kind: 'sftp', target: 'X:' }, "umount 'X:'", ['SFTP host is required.']],
  [{ kind: 'smb', target: 'X:' }, "umount 'X:'", [expect.stringMatching(/^Velto supports /)]],
])('%j has no mount line', (fields, unmountCommand, warnings) => {
  expect(buildMountPreview(blankDraft(fields))).toMatchObject({ mountCommand: '', unmountCommand, warnings });
});

test.each<[string, Fields, string]>([
  [
    '--rc-addr 0.0.0.0:1 --rc --daemon --daemon-wait 5s --dir-cache-time 10m',
    {},
    '--dir-cache-time 10m --vfs-cache-mode full',
  ],
  [
    '--rc-user --transfers 8 --rc-pass=x --rc=true --daemon-timeout=1s --rc-no-auth',
    {},
    '8 --vfs-cache-mode full',
  ],
  [
    '--vfs-cache-mode=writes --transfers 16',
    { adaptiveControlEnabled: true, adaptiveControlMode: 'performance' },
    '--vfs-cache-mode=writes --transfers 16 --vfs-cache-min-free-space 10G --vfs-cache-max-size 50G ' +
      '--poll-interval 30s --checkers 8 --buffer-size 16M',
  ],
])('the options %s are filtered and completed', (options, fields, expected) => {
  expect(mountOptionsWithRc(options, blankDraft(fields))).toBe(
    `${expected} --rc --rc-addr 127.0.0.1:56981 --rc-no-auth`,
  );
});

test('the port follows the id, else the target, else the name', () => {
  const profiles = [{ id: 'abc', target: 'x' }, { target: ' abc ', name: 'x' }, { name: 'abc' }];
  expect(profiles.map((fields) => rcPort(blankDraft(fields)))).toEqual([56051, 56051, 56051]);
});

test('a remote is named for the id, or for the kind when the id has no letter or digit', () => {
  const profile = blankDraft({ id: '-My Drive_2', source: 'docs', s3Bucket: '//team/reports' });
  expect(remoteSpec('s3', profile)).toBe('tessaro-my-drive-2:team/reports');
  expect(remoteSpec('googleDrive', { ...profile, id: '--' })).toBe('tessaro-google-drive:docs');
});
