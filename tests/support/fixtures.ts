import { expect, test as base } from 'vitest';
import { Driver, type DriverOptions, type Profile } from './driver';
import { freeProfileId, Sandbox } from './sandbox';
import type { Server } from './servers';

/** A user of the application, in a sandbox. */
export class User extends Sandbox {
  private readonly drivers: Driver[] = [];

  /** Starts the application. By default it is the build that checks memory and undefined behaviour. */
  start(options: DriverOptions = {}): Driver {
    const driver = new Driver(this, { build: 'asan', ...options });
    this.drivers.push(driver);
    return driver;
  }

  async draft(fields: Partial<Profile>): Promise<Profile> {
    const id = fields.id ?? (await freeProfileId());
    const target = this.path('my mounts', id);
    return { name: 'Photos', kind: 'velto', target, autoCreateTarget: true, ...fields, id };
  }

  async connect(app: Driver, server: Server, fields: Partial<Profile> = {}): Promise<Profile> {
    const profile = await this.draft({ ...server.profile, ...fields });
    expect(await app.act(`connect_${profile.kind}`, { profile })).toMatchObject({ success: true });
    return profile;
  }

  async mount(app: Driver, server: Server, fields: Partial<Profile> = {}): Promise<Profile> {
    const profile = await this.connect(app, server, fields);
    expect(await app.act('mount_profile', { id: profile.id })).toMatchObject({
      message: "Mounted 'Photos'.",
    });
    return profile;
  }

  /** A sanitizer's finding shows in the exit code. */
  async expectCleanExits(): Promise<void> {
    for (const driver of this.drivers.filter(({ process }) => !process.killed))
      expect(await driver.close()).toBe(0);
  }
}

/** A test that is handed a user of its own, made by `make`, whose drivers must end cleanly once the test passes. */
export function testWith<Kind extends User>(make: () => Kind) {
  return base.extend<{ user: Kind }>({
    user: async ({ task }, use) => {
      const user = make();
      await use(user);
      try {
        if (task.result?.state !== 'fail') await user.expectCleanExits();
      } finally {
        await user.close();
      }
    },
  });
}

export const test = testWith(() => new User());

/** Whether a call is still waiting for its answer. */
export async function isPending(call: Promise<unknown>): Promise<boolean> {
  const pending = Symbol();
  return (
    (await Promise.race([call.catch(() => {}), new Promise((go) => setImmediate(go, pending))])) === pending
  );
}
