import { serviceOrigin } from '../../../../settings.json';

/** The texts of the six provider panels. */
export const providers = {
  velto: {
    kicker: 'Velto',
    heading: 'Secure workspace mount',
    status: { ready: 'Ready', connected: 'Connected' },
    summary:
      'Velto mounts through the localhost Access Adapter. The website handles signup, payment, and API; this app only manages the local mount path.',
    fields: {
      serverUrl: {
        label: 'Server',
        placeholder: serviceOrigin,
        helper: 'Public Velto API/signup host. It is not mounted directly.',
      },
      adapterUrl: {
        label: 'Local adapter',
        placeholder: 'http://127.0.0.1:18780/',
        helper: 'Loopback WebDAV endpoint exposed by the local Access Adapter.',
      },
      tokenFile: {
        label: 'Login token file',
        placeholder: '~/.config/quenta-s3/access-token',
        helper:
          'Written by the Velto login helper after gatemere approval. The app never stores storage admin credentials.',
      },
    },
    button: {
      connect: 'Connect Velto',
      reconnect: 'Reconnect Velto',
      connecting: 'Connecting…',
      helper: 'Creates an app-managed rclone WebDAV remote that points at the localhost adapter.',
    },
  },
  googleDrive: {
    kicker: 'Google Drive',
    heading: 'Google Drive connection',
    mode: { default: 'Default connection', custom: 'Using advanced settings' },
    status: {
      disconnected: 'Name + target needed',
      ready: 'Ready',
      pending: 'Waiting for approval',
      connected: 'Connected',
      failed: 'Retry needed',
    },
    title: {
      needsBasics: 'Add a name and target first',
      readyDefault: 'Connect Google Drive',
      readyCustom: 'Connect with custom OAuth',
      pending: 'Finish browser approval',
      connected: 'Connected. Ready to mount.',
      failed: 'Connection was not completed',
    },
    summary: {
      needsBasics: 'Enter a profile name and local target. Then connect Google Drive once.',
      readyDefault: 'Use the default connection. No Google Cloud setup is needed.',
      readyCustom: 'Velto will use the advanced settings for this connection.',
      pending: 'Allow access in the Google window. Velto saves the connection automatically.',
      connected: 'The token is saved for this profile. Use Mount when you need the drive.',
      failed: 'The approval window did not finish. The default connection does not need Google Cloud setup.',
    },
    connectionHint: {
      needsBasics: 'The connect button unlocks after the name and target are set.',
      readyDefault: 'Allow once; later mounts reuse the saved connection.',
      readyCustom: 'Use this path only for a personal OAuth app or a specific root folder.',
      pending: 'Keep this window open until approval finishes.',
      connectedScoped: 'Remote is pinned to root folder id {{folderId}}.',
      connectedUnscoped: 'Reconnect only to switch account or OAuth settings.',
      failed: 'Start the connection again with the button below.',
    },
    actionHint: {
      default: 'Click once, then allow access in the Google window.',
      pending: 'Finish the Google approval.',
      connected: 'Use Mount connected Drive in the editor actions below.',
      failed: 'Click again to open a fresh Google connection window.',
      advancedScope: "Velto will connect with scope '{{scope}}'.",
    },
    button: {
      default: 'Connect Google Drive',
      pending: 'Waiting for Google approval',
      connected: 'Reconnect Google Drive',
    },
    advanced: {
      summary: 'Advanced settings',
      copy: 'Only needed for your own Google OAuth client, a narrower scope, or a specific root folder.',
      fields: {
        clientId: {
          label: 'OAuth client id',
          placeholder: 'Optional custom Google client id',
          helper: "Leave blank to use rclone's shared client.",
        },
        clientSecret: {
          label: 'OAuth client secret',
          placeholder: 'Optional custom Google client secret',
          helper: 'Enter it together with the matching client id.',
        },
        scope: {
          label: 'Scope',
          placeholder: 'drive',
          helper: 'Use drive for full access, or drive.readonly to only read.',
        },
        rootFolderId: {
          label: 'Root folder id',
          placeholder: 'Optional folder id',
          helper: "Limits the mount to one folder. The id is the last part of the folder's web address.",
        },
      },
    },
  },
  dropbox: {
    kicker: 'Dropbox OAuth',
    heading: 'One-time sign-in, repeatable mount',
    status: {
      ready: 'Ready to connect',
      pending: 'Browser sign-in open',
      connected: 'Connected',
    },
    mode: { default: 'Velto default Dropbox sign-in', custom: 'Custom Dropbox OAuth app' },
    title: {
      readyDefault: 'Connect once, mount repeatedly',
      readyCustom: 'Connect once, mount repeatedly',
      pending: 'Finish the Dropbox approval in your browser',
      connected: 'Dropbox is ready to mount',
    },
    summary: {
      readyDefault:
        "No Dropbox developer setup required. Velto uses rclone's default Dropbox sign-in for personal accounts and stores the token locally.",
      readyCustom:
        'Velto will open Dropbox sign-in with your custom OAuth app, then keep the returned token in its own rclone remote.',
      pending:
        'The browser step is the only interactive moment. When Dropbox returns a token, Velto saves it into its own rclone config automatically.',
      connected:
        'This profile already has a saved Dropbox token, so future mounts can start directly from Velto until Dropbox revokes access.',
    },
    actionHint: {
      ready: 'One browser approval unlocks later mounts without reconnecting.',
      pending: 'Keep this window open while the Dropbox approval flow completes.',
      connected: 'Next step is just Mount. The saved refresh token will be reused automatically.',
    },
    button: {
      default: 'Continue with Dropbox sign-in',
      pending: 'Waiting for Dropbox approval',
      connected: 'Reconnect Dropbox',
    },
    advanced: {
      summary: 'Advanced OAuth settings',
      copy: "Only open this if you need your own Dropbox developer app instead of rclone's shared default.",
      fields: {
        clientId: {
          label: 'OAuth client id',
          placeholder: 'Optional custom Dropbox app key',
          helper:
            "When set, it is kept unencrypted in Velto's profiles.json and rclone.conf, which only you can read.",
        },
        clientSecret: {
          label: 'OAuth client secret',
          placeholder: 'Optional custom Dropbox app secret',
          helper: 'Required when client id is set.',
        },
      },
    },
  },
  onedrive: {
    kicker: 'OneDrive OAuth',
    heading: 'One-time sign-in, repeatable mount',
    status: {
      ready: 'Ready to connect',
      pending: 'Browser sign-in open',
      connected: 'Connected',
    },
    mode: { default: 'Velto default OneDrive sign-in', custom: 'Custom OneDrive OAuth app' },
    title: {
      readyDefault: 'Connect once, mount repeatedly',
      readyCustom: 'Connect once, mount repeatedly',
      pending: 'Finish the Microsoft approval in your browser',
      connected: 'OneDrive is ready to mount',
    },
    summary: {
      readyDefault:
        "No Azure app registration required. Velto uses rclone's default Microsoft sign-in for personal and work accounts and stores the token locally.",
      readyCustom:
        'Velto will open Microsoft sign-in with your custom Azure app, then keep the returned token in its own rclone remote.',
      pending:
        'The browser step is the only interactive moment. When Microsoft returns a token, Velto saves it into its own rclone config automatically.',
      connected:
        'This profile already has a saved OneDrive token, so future mounts can start directly from Velto until Microsoft revokes access.',
    },
    actionHint: {
      ready: 'One browser approval unlocks later mounts without reconnecting.',
      pending: 'Keep this window open while the Microsoft approval flow completes.',
      connected: 'Next step is just Mount. The saved refresh token will be reused automatically.',
    },
    button: {
      default: 'Continue with Microsoft sign-in',
      pending: 'Waiting for Microsoft approval',
      connected: 'Reconnect OneDrive',
    },
    advanced: {
      summary: 'Advanced OAuth settings',
      copy: "Only open this if you need your own Azure app registration instead of rclone's shared default.",
      fields: {
        clientId: {
          label: 'OAuth client id',
          placeholder: 'Optional custom Azure app (client) id',
          helper:
            "When set, it is kept unencrypted in Velto's profiles.json and rclone.conf, which only you can read.",
        },
        clientSecret: {
          label: 'OAuth client secret',
          placeholder: 'Optional custom Azure client secret',
          helper: 'Required when client id is set.',
        },
      },
    },
  },
  s3: {
    kicker: 'S3 storage',
    heading: 'Mount S3-compatible buckets on demand',
    status: { ready: 'Ready to connect', connected: 'Connected' },
    fields: {
      bucket: {
        label: 'Bucket / path',
        placeholder: 'my-bucket or my-bucket/folder',
        helper: 'The bucket name, optionally followed by a path inside it. Required.',
      },
      provider: {
        label: 'Provider',
        helper: 'Choose Other for an S3-compatible service that is not listed.',
      },
      region: {
        label: 'Region',
        placeholder: 'us-east-1',
        helper: "The bucket's region. Leave blank if the service has none.",
      },
      endpoint: {
        label: 'Endpoint',
        placeholder: 'https://s3.example.com',
        placeholderRustFs: 'http://127.0.0.1:9000',
        helper: 'The address of the service. Leave blank for AWS.',
        helperRustFs: 'The address of your RustFS server, including its port.',
      },
      awsProfile: {
        label: 'AWS CLI profile',
        placeholder: 'default',
        helper: 'A profile from ~/.aws/credentials to use instead of access keys.',
      },
      accessKeyId: {
        label: 'Access key id',
        placeholder: 'Optional',
        helper: 'Leave blank to use the AWS CLI profile or environment variables.',
      },
      secretAccessKey: {
        label: 'Secret access key',
        placeholder: 'Required with an access key id',
        helper: "Stored unencrypted in Velto's configuration folder on this computer.",
      },
    },
    detect: {
      button: 'Auto-detect S3 sources',
      scanning: 'Scanning…',
      helper: 'Checks ~/.aws/credentials, your existing rclone S3 remotes, and AWS_* environment variables.',
      listLabel: 'Detected S3 sources',
      empty: 'No existing S3 credentials found.',
      foundCount_one: 'Found {{count}} existing source.',
      foundCount_other: 'Found {{count}} existing sources.',
      applied: "Pre-filled from '{{name}}'.",
      origin: {
        awsCli: 'AWS CLI profile',
        rcloneRemote: 'rclone remote',
        envVars: 'Environment variables',
      },
    },
    button: {
      connect: 'Connect S3',
      reconnect: 'Reconnect S3',
      connecting: 'Connecting…',
      helper: 'Writes an app-managed rclone S3 remote so the profile can mount without further prompts.',
    },
  },
  sftp: {
    kicker: 'SFTP / SSH',
    heading: 'SSH file transfer mount',
    status: { ready: 'Ready to connect', connected: 'Connected' },
    fields: {
      host: {
        label: 'Host',
        placeholder: '192.168.1.20 or files.example.com',
        helper: 'Hostname or IP address of the SFTP server. Required.',
      },
      user: {
        label: 'Username',
        placeholder: 'deploy',
        helper: 'SSH login name. Defaults to your OS username if left blank.',
      },
      port: {
        label: 'Port',
        placeholder: '22',
        helper: 'SSH port. Leave blank to use the default (22).',
      },
      keyFile: {
        label: 'SSH key file',
        placeholder: 'config/id_ed25519',
        helper:
          'Absolute path to your SSH private key. Leave blank to use ssh-agent or the default key (~/.ssh/id_rsa).',
      },
    },
    button: {
      connect: 'Connect SFTP',
      reconnect: 'Reconnect SFTP',
      connecting: 'Connecting…',
      helper:
        'Writes an app-managed rclone SFTP remote so the profile can mount. SSH key auth is preferred; falls back to ssh-agent if no key file is set.',
    },
  },
};
