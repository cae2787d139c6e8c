import { expect, test } from 'vitest';
import { buildMountPreview } from '../../web/src/model/mount-preview';
import { blankDraft, type MountProfile } from '../../web/src/model/profile';
import table from '../shared/mount-lines.json';

/** The parts of the page's mount line that the core's must agree with. */
function partsOf(profile: MountProfile) {
  const { mountCommand, warnings } = buildMountPreview(profile);
  const line =
    /^rclone mount '(?<remote>[^']*)' '[^']*' --config '[^']*' (?<options>.*?) ?--rc --rc-addr (?<address>\S+) /.exec(
      mountCommand,
    );
  if (!line) return { remote: null, warnings };
  const { remote, options, address } = line.groups!;
  return { remote, options: options.split(' ').filter(Boolean), rcAddress: address, warnings };
}

test.each(table.cases)('$profile.kind profile $profile.id gives the same mount line as the core', (entry) => {
  const { profile, ...expected } = entry;
  expect(partsOf(blankDraft(profile as Partial<MountProfile>))).toEqual(expected);
});
