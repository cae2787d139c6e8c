import type { ChildProcess } from 'node:child_process';
import { once } from 'node:events';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { projectRoot, type Sandbox } from './sandbox';

export interface Profile {
  id: string;
  name: string;
  kind: string;
  target: string;
  [field: string]: string | boolean;
}

export interface Report {
  kind: string;
  target: string;
  command: string;
  success: boolean;
  stdout: string;
  stderr: string;
  code: number;
  message: string;
  asksAttention: boolean;
}

export interface Dashboard {
  profiles: Profile[];
  mounts: { source: string; target: string; fsType: string; raw: string }[];
  preview: { kind: string; mountCommand: string; unmountCommand: string; warnings: string[] } | null;
  action: Report | null;
  focusProfileId: string | null;
  agentSessionSync: Record<string, unknown>;
}

export interface DriverOptions {
  /** The folder under build/ whose driver runs. */
  build?: 'linux' | 'asan' | 'tsan';
  /** The whole command line, for running the driver in another way. */
  command?: string[];
  env?: NodeJS.ProcessEnv;
  /** The working folder, which is the sandbox's home unless it is given. */
  cwd?: string;
  /** In milliseconds. */
  timeLimits?: {
    rcloneCall?: number;
    consent?: number;
    mount?: number;
    uploads?: number;
    lock?: number;
    configSave?: number;
  };
}

export const driverPath = (build = 'linux') => join(projectRoot, 'build', build, 'velto-driver');

/** The application without its window. A refused call rejects with an Error whose message is the sentence. */
export class Driver {
  readonly process: ChildProcess;
  /** Every line that it has answered. */
  readonly transcript: string[] = [];
  private readonly open = new Map<number, { resolve(value: never): void; reject(error: Error): void }>();
  /** Its exit code, or the signal that ended it. */
  private readonly ended: Promise<number | NodeJS.Signals | null>;
  private lastId = 0;

  constructor(sandbox: Sandbox, options: DriverOptions = {}) {
    const [program, ...args] = options.command ?? [driverPath(options.build)];
    this.process = sandbox.spawn(program, args, {
      stdio: ['pipe', 'pipe', 'inherit'],
      ...(options.cwd && { cwd: options.cwd }),
      env: { VELTO_TIME_LIMITS: JSON.stringify(options.timeLimits ?? {}), ...options.env },
    });
    // A write to a driver that has ended is told through the call that goes unanswered.
    this.process.stdin!.on('error', () => {});
    createInterface(this.process.stdout!).on('line', (line) => this.settle(line));
    this.ended = once(this.process, 'close').then(([code, signal]) => {
      const ending = code ?? signal;
      for (const call of this.open.values()) call.reject(new Error(`The driver ended with code ${ending}.`));
      return ending;
    });
  }

  call<Answer = Dashboard>(command: string, args: object = {}): Promise<Answer> {
    return this.send({ command, args });
  }

  /** The report of a command that answers with the dashboard. */
  async act(command: string, args: object): Promise<Report> {
    return (await this.call(command, args)).action!;
  }

  chooseInTray(item: string): Promise<null> {
    return this.send({ tray: item });
  }

  /** Ends the input, and gives the exit code. */
  close(): Promise<number | NodeJS.Signals | null> {
    this.process.stdin!.end();
    return this.ended;
  }

  private send<Answer>(request: object): Promise<Answer> {
    const id = ++this.lastId;
    this.process.stdin!.write(`${JSON.stringify({ id, ...request })}\n`);
    return new Promise((resolve, reject) => this.open.set(id, { resolve, reject }));
  }

  private settle(line: string): void {
    // A driver that is killed can leave half a line.
    if (this.process.killed) return;
    this.transcript.push(line);
    // Anything else is a fault, such as a crash report under Wine from a program that shares the driver's output.
    if (!line.startsWith('{')) throw new Error(`The driver printed what is not an answer: ${line}`);
    const answer = JSON.parse(line);
    const call = this.open.get(answer.id);
    this.open.delete(answer.id);
    if ('error' in answer) call?.reject(new Error(answer.error));
    else call?.resolve(answer.ok as never);
  }
}
