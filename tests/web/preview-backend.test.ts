import { beforeEach, expect, test } from 'vitest';
import { blankDraft, type MountProfile } from '../../web/src/model/profile';
import { invokePreviewCommand } from '../../web/src/preview/backend';
import { previewData } from '../../web/src/preview/data';
import { sampleMounts, sampleProfiles } from '../../web/src/preview/samples';
import { invokeCommand } from '../../web/src/state/bridge';

const samples = () => structuredClone({ profiles: sampleProfiles, mounts: sampleMounts });
const draft = (fields: Partial<MountProfile>) => ({
  profile: blankDraft({ name: 'A', target: 'X:', ...fields }),
});

beforeEach(() => void Object.assign(previewData, samples()));

test.each([
  ['save_profile', draft({ name: ' ' }), 'Profile name is required.'],
  ['save_profile', draft({ kind: 's3' }), 'S3 bucket is required for s3 profiles.'],
  ['connect_dropbox', draft({}), 'Dropbox connect can only be used with dropbox profiles.'],
  ['mount_profile', { id: 'gone' }, "Profile 'gone' was not found."],
  ['mount_profile', { id: 'profile-drive-team' }, 'Connect Google Drive OAuth before mounting this profile.'],
  [
    'show_vfs_cache_status',
    { id: 'profile-object-archive' },
    'Mount this profile before using VFS cache controls.',
  ],
  ['constructor', {}, "Unknown mock command 'constructor'."],
])('a refused %s changes nothing (%#)', async (command, args, sentence) => {
  await expect(invokePreviewCommand(command, args)).rejects.toEqual(new Error(sentence));
  expect(previewData).toEqual(samples());
});

test('a saved draft gets an id, tidy texts and no connection of another kind', async () => {
  const fields = {
    name: ' A ',
    keepLocalPaths: '././a.txt\r\n a.txt \n\nb.txt',
    googleDriveScope: '',
    s3Connected: true,
  };
  const { profiles, focusProfileId } = await invokeCommand('save_profile', draft(fields));
  expect(focusProfileId).toMatch(/^profile-\d+$/);
  expect(profiles[0]).toEqual(draft({ id: focusProfileId!, keepLocalPaths: 'a.txt\nb.txt' }).profile);
});

test('conserve mode defers the heavy cache work only', async () => {
  const profile = { ...sampleProfiles[0], adaptiveControlMode: 'conserve' as const };
  await invokeCommand('save_profile', { profile });
  const commands = ['refresh_remote_view', 'warm_remote_listing', 'prefetch_pinned_files'] as const;
  const answers = await Promise.all(commands.map((command) => invokeCommand(command, { id: profile.id })));
  expect(answers.map(({ action }) => action?.message)).toEqual([
    "Remote view refreshed for 'Velto Work'.",
    "Adaptive sync deferred for 'Velto Work'.",
    "Adaptive sync deferred for 'Velto Work'.",
  ]);
});

test('a target has one mount row, which goes with its profile', async () => {
  const args = { id: 'profile-velto-work' };
  expect((await invokeCommand('mount_profile', args)).mounts).toHaveLength(1);
  expect((await invokeCommand('delete_profile', args)).mounts).toEqual([]);
});
