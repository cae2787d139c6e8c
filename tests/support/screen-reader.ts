import { Bus } from './bus';
import type { Desktop } from './desktop';
import { until } from './sandbox';

type Reference = [connection: string, path: string];

/** AT-SPI's numbers. */
const roles = { button: 43, dropdown: 11, option: 32 };

/** Works the page as a screen reader does, which needs no automation switch and so serves for the product itself. */
export class ScreenReader {
  private constructor(private readonly bus: Bus) {}

  static async start({ bus }: Desktop): Promise<ScreenReader> {
    const [address] = await bus.call<[string]>('org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus', 'GetAddress');
    return new ScreenReader(new Bus(address));
  }

  /** Waits for an enabled control whose name matches, and presses it. */
  async press(name: RegExp, role: keyof typeof roles = 'button'): Promise<void> {
    await until(`the ${role} ${name}`, async () => {
      // The page may still be loading, or replace a control while it is being read.
      const control = await this.find(name, roles[role]).catch(() => undefined);
      return control && (await this.call<[boolean]>(control, 'Action', 'DoAction', 'i', '0'))[0];
    });
  }

  private async find(name: RegExp, role: number): Promise<Reference | undefined> {
    for (const control of await this.enabledControls(role)) {
      if (name.test(await this.bus.property(...control, 'org.a11y.atspi.Accessible', 'Name'))) return control;
    }
  }

  private async enabledControls(role: number): Promise<Reference[]> {
    const [all, enabled] = [1, 8];
    const bitSet = (bit: number) => [2, bit < 32 ? 1 << bit : 0, bit < 32 ? 0 : 1 << (bit - 32)];
    // States, attributes, roles and interfaces, each with how it must match; then: do not invert.
    const rule = [...bitSet(enabled), all, 0, all, ...bitSet(role), all, 0, all, false];
    const query = ['(aiia{ss}iaiiasib)uib', ...rule, 1, 0, true].map(String);
    return (await this.call<[Reference[]]>(await this.document(), 'Collection', 'GetMatches', ...query))[0];
  }

  private async document(): Promise<Reference> {
    const [webProcess] = await this.bus.connections(({ process }) => process?.startsWith('WebKitWeb'));
    const [items] = await this.call<[[Reference][]]>(
      [webProcess, '/org/a11y/atspi/cache'],
      'Cache',
      'GetItems',
    );
    const [root] = items.find(([[, path]]) => path.includes('/webkit/'))!;
    return (await this.call<[Reference]>(root, 'Accessible', 'GetChildAtIndex', 'i', '0'))[0];
  }

  private call<Reply>(object: Reference, face: string, method: string, ...args: string[]): Promise<Reply> {
    return this.bus.call(...object, `org.a11y.atspi.${face}`, method, ...args);
  }
}
