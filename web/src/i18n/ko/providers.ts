import { serviceOrigin } from '../../../../settings.json';
import type { providers as english } from '../en/providers';

export const providers: typeof english = {
  velto: {
    kicker: 'Velto',
    heading: '보안 워크스페이스 마운트',
    status: { ready: '준비됨', connected: '연결됨' },
    summary:
      'Velto는 localhost의 Access Adapter를 통해 마운트합니다. 가입, 결제, API는 웹사이트에서 처리하고 이 앱은 로컬 마운트 경로만 관리합니다.',
    fields: {
      serverUrl: {
        label: '서버',
        placeholder: serviceOrigin,
        helper: 'Velto의 공개 API 및 가입 주소입니다. 이 주소를 직접 마운트하지는 않습니다.',
      },
      adapterUrl: {
        label: '로컬 어댑터',
        placeholder: 'http://127.0.0.1:18780/',
        helper: '로컬 Access Adapter가 제공하는 루프백 WebDAV 주소입니다.',
      },
      tokenFile: {
        label: '로그인 토큰 파일',
        placeholder: '~/.config/quenta-s3/access-token',
        helper:
          'gatemere 승인 후 Velto 로그인 도우미가 기록합니다. 이 앱은 스토리지 관리자 자격 증명을 저장하지 않습니다.',
      },
    },
    button: {
      connect: 'Velto 연결',
      reconnect: 'Velto 다시 연결',
      connecting: '연결 중…',
      helper: 'localhost 어댑터를 가리키는 rclone WebDAV 리모트를 만들어 앱에서 관리합니다.',
    },
  },
  googleDrive: {
    kicker: 'Google Drive',
    heading: 'Google Drive 연결',
    mode: { default: '기본 연결', custom: '고급 설정 사용 중' },
    status: {
      disconnected: '이름과 대상 필요',
      ready: '준비됨',
      pending: '승인 대기 중',
      connected: '연결됨',
      failed: '다시 시도 필요',
    },
    title: {
      needsBasics: '먼저 이름과 대상을 입력하세요',
      readyDefault: 'Google Drive를 연결하세요',
      readyCustom: '사용자 지정 OAuth로 연결하세요',
      pending: '브라우저에서 승인을 마치세요',
      connected: '연결됐습니다. 이제 마운트할 수 있습니다.',
      failed: '연결이 완료되지 않았습니다',
    },
    summary: {
      needsBasics: '프로파일 이름과 로컬 대상을 입력한 다음 Google Drive를 한 번만 연결하세요.',
      readyDefault: '기본 연결을 사용합니다. Google Cloud 설정은 필요 없습니다.',
      readyCustom: '고급 설정으로 연결합니다.',
      pending: 'Google 창에서 접근을 허용하세요. 연결 정보는 자동으로 저장됩니다.',
      connected: '이 프로파일에 토큰이 저장되어 있습니다. 드라이브가 필요할 때 마운트하세요.',
      failed: '승인이 끝나지 않았습니다. 기본 연결에는 Google Cloud 설정이 필요 없습니다.',
    },
    connectionHint: {
      needsBasics: '이름과 대상을 입력하면 연결 버튼이 활성화됩니다.',
      readyDefault: '한 번만 허용하면 다음부터는 저장된 연결로 마운트합니다.',
      readyCustom: '개인 OAuth 앱이나 특정 루트 폴더가 필요할 때만 이 방법을 사용하세요.',
      pending: '승인이 끝날 때까지 이 창을 열어 두세요.',
      connectedScoped: '리모트가 루트 폴더 id {{folderId}}에 고정되어 있습니다.',
      connectedUnscoped: '계정이나 OAuth 설정을 바꿀 때만 다시 연결하세요.',
      failed: '연결 버튼을 눌러 다시 시작하세요.',
    },
    actionHint: {
      default: '버튼을 누른 다음 Google 창에서 접근을 허용하세요.',
      pending: 'Google 승인을 마치세요.',
      connected: "아래의 '연결된 Drive 마운트'를 누르세요.",
      failed: '다시 누르면 Google 연결 창이 새로 열립니다.',
      advancedScope: "'{{scope}}' scope로 연결합니다.",
    },
    button: {
      default: 'Google Drive 연결',
      pending: 'Google 승인 대기 중',
      connected: 'Google Drive 다시 연결',
    },
    advanced: {
      summary: '고급 설정',
      copy: '직접 만든 Google OAuth 클라이언트, 더 좁은 scope, 특정 루트 폴더가 필요할 때만 설정하세요.',
      fields: {
        clientId: {
          label: 'OAuth client id',
          placeholder: '사용자 지정 Google client id (선택)',
          helper: '비워 두면 rclone의 공용 클라이언트를 사용합니다.',
        },
        clientSecret: {
          label: 'OAuth client secret',
          placeholder: '사용자 지정 Google client secret (선택)',
          helper: '해당 client id와 함께 입력하세요.',
        },
        scope: {
          label: 'Scope',
          placeholder: 'drive',
          helper: 'drive는 전체 접근, drive.readonly는 읽기 전용입니다.',
        },
        rootFolderId: {
          label: '루트 폴더 id',
          placeholder: '폴더 id (선택)',
          helper: '마운트를 한 폴더로 제한합니다. 폴더 웹 주소의 마지막 부분이 id입니다.',
        },
      },
    },
  },
  dropbox: {
    kicker: 'Dropbox OAuth',
    heading: '한 번 로그인하고 언제든 마운트',
    status: { ready: '연결 가능', pending: '브라우저에서 로그인 중', connected: '연결됨' },
    mode: { default: 'Velto 기본 Dropbox 로그인', custom: '사용자 지정 Dropbox OAuth 앱' },
    title: {
      readyDefault: '한 번 연결하면 계속 마운트할 수 있습니다',
      readyCustom: '한 번 연결하면 계속 마운트할 수 있습니다',
      pending: '브라우저에서 Dropbox 승인을 마치세요',
      connected: 'Dropbox를 마운트할 준비가 됐습니다',
    },
    summary: {
      readyDefault:
        'Dropbox 개발자 설정은 필요 없습니다. Velto는 개인 계정용 rclone 기본 Dropbox 로그인을 사용하고 토큰을 이 컴퓨터에 저장합니다.',
      readyCustom:
        'Velto가 사용자 지정 OAuth 앱으로 Dropbox 로그인 창을 열고, 받은 토큰을 자체 rclone 리모트에 보관합니다.',
      pending:
        '브라우저에서 승인만 하면 됩니다. Dropbox가 토큰을 보내면 Velto가 자체 rclone 설정에 자동으로 저장합니다.',
      connected:
        '이 프로파일에 Dropbox 토큰이 저장되어 있어, Dropbox가 접근 권한을 취소하기 전까지 Velto에서 바로 마운트할 수 있습니다.',
    },
    actionHint: {
      ready: '브라우저에서 한 번 승인하면 이후에는 다시 연결하지 않고 마운트할 수 있습니다.',
      pending: 'Dropbox 승인이 끝날 때까지 이 창을 열어 두세요.',
      connected: '이제 마운트만 하면 됩니다. 저장된 갱신 토큰을 자동으로 사용합니다.',
    },
    button: {
      default: 'Dropbox 계정으로 로그인',
      pending: 'Dropbox 승인 대기 중',
      connected: 'Dropbox 다시 연결',
    },
    advanced: {
      summary: '고급 OAuth 설정',
      copy: 'rclone의 공용 기본 앱 대신 직접 만든 Dropbox 개발자 앱을 사용할 때만 설정하세요.',
      fields: {
        clientId: {
          label: 'OAuth client id',
          placeholder: '사용자 지정 Dropbox app key (선택)',
          helper:
            '입력하면 Velto의 profiles.json과 rclone.conf에 암호화되지 않은 채 저장되며, 두 파일은 본인만 읽을 수 있습니다.',
        },
        clientSecret: {
          label: 'OAuth client secret',
          placeholder: '사용자 지정 Dropbox app secret (선택)',
          helper: 'client id를 입력했다면 함께 입력해야 합니다.',
        },
      },
    },
  },
  onedrive: {
    kicker: 'OneDrive OAuth',
    heading: '한 번 로그인하고 언제든 마운트',
    status: { ready: '연결 가능', pending: '브라우저에서 로그인 중', connected: '연결됨' },
    mode: { default: 'Velto 기본 OneDrive 로그인', custom: '사용자 지정 OneDrive OAuth 앱' },
    title: {
      readyDefault: '한 번 연결하면 계속 마운트할 수 있습니다',
      readyCustom: '한 번 연결하면 계속 마운트할 수 있습니다',
      pending: '브라우저에서 Microsoft 승인을 마치세요',
      connected: 'OneDrive를 마운트할 준비가 됐습니다',
    },
    summary: {
      readyDefault:
        'Azure 앱 등록은 필요 없습니다. Velto는 개인 및 회사 계정용 rclone 기본 Microsoft 로그인을 사용하고 토큰을 이 컴퓨터에 저장합니다.',
      readyCustom:
        'Velto가 사용자 지정 Azure 앱으로 Microsoft 로그인 창을 열고, 받은 토큰을 자체 rclone 리모트에 보관합니다.',
      pending:
        '브라우저에서 승인만 하면 됩니다. Microsoft가 토큰을 보내면 Velto가 자체 rclone 설정에 자동으로 저장합니다.',
      connected:
        '이 프로파일에 OneDrive 토큰이 저장되어 있어, Microsoft가 접근 권한을 취소하기 전까지 Velto에서 바로 마운트할 수 있습니다.',
    },
    actionHint: {
      ready: '브라우저에서 한 번 승인하면 이후에는 다시 연결하지 않고 마운트할 수 있습니다.',
      pending: 'Microsoft 승인이 끝날 때까지 이 창을 열어 두세요.',
      connected: '이제 마운트만 하면 됩니다. 저장된 갱신 토큰을 자동으로 사용합니다.',
    },
    button: {
      default: 'Microsoft 계정으로 로그인',
      pending: 'Microsoft 승인 대기 중',
      connected: 'OneDrive 다시 연결',
    },
    advanced: {
      summary: '고급 OAuth 설정',
      copy: 'rclone의 공용 기본 앱 대신 직접 등록한 Azure 앱을 사용할 때만 설정하세요.',
      fields: {
        clientId: {
          label: 'OAuth client id',
          placeholder: '사용자 지정 Azure 앱 client id (선택)',
          helper:
            '입력하면 Velto의 profiles.json과 rclone.conf에 암호화되지 않은 채 저장되며, 두 파일은 본인만 읽을 수 있습니다.',
        },
        clientSecret: {
          label: 'OAuth client secret',
          placeholder: '사용자 지정 Azure client secret (선택)',
          helper: 'client id를 입력했다면 함께 입력해야 합니다.',
        },
      },
    },
  },
  s3: {
    kicker: 'S3 스토리지',
    heading: 'S3 호환 버킷을 필요할 때 마운트',
    status: { ready: '연결 가능', connected: '연결됨' },
    fields: {
      bucket: {
        label: '버킷 / 경로',
        placeholder: 'my-bucket 또는 my-bucket/folder',
        helper: '버킷 이름은 필수이며, 뒤에 하위 경로를 붙일 수 있습니다.',
      },
      provider: { label: '제공업체', helper: '목록에 없는 S3 호환 서비스는 Other를 선택하세요.' },
      region: {
        label: '리전',
        placeholder: 'us-east-1',
        helper: '버킷이 있는 리전입니다. 리전이 없는 서비스라면 비워 두세요.',
      },
      endpoint: {
        label: '엔드포인트',
        placeholder: 'https://s3.example.com',
        placeholderRustFs: 'http://127.0.0.1:9000',
        helper: '서비스 주소입니다. AWS라면 비워 두세요.',
        helperRustFs: 'RustFS 서버의 주소를 포트까지 입력하세요.',
      },
      awsProfile: {
        label: 'AWS CLI 프로파일',
        placeholder: 'default',
        helper: '액세스 키 대신 ~/.aws/credentials의 프로파일을 사용합니다.',
      },
      accessKeyId: {
        label: 'Access key id',
        placeholder: '선택 사항',
        helper: '비워 두면 AWS CLI 프로파일이나 환경 변수를 사용합니다.',
      },
      secretAccessKey: {
        label: 'Secret access key',
        placeholder: 'access key id를 입력했다면 필수',
        helper: '이 컴퓨터의 Velto 설정 폴더에 암호화되지 않은 채 저장됩니다.',
      },
    },
    detect: {
      button: 'S3 소스 자동 감지',
      scanning: '찾는 중…',
      helper: '~/.aws/credentials, 기존 rclone S3 리모트, AWS_* 환경 변수를 확인합니다.',
      listLabel: '감지된 S3 소스',
      empty: '기존 S3 자격 증명을 찾지 못했습니다.',
      foundCount_one: '{{count}}개의 기존 소스를 찾았습니다.',
      foundCount_other: '{{count}}개의 기존 소스를 찾았습니다.',
      applied: "'{{name}}'의 설정으로 채웠습니다.",
      origin: { awsCli: 'AWS CLI 프로파일', rcloneRemote: 'rclone 리모트', envVars: '환경 변수' },
    },
    button: {
      connect: 'S3 연결',
      reconnect: 'S3 다시 연결',
      connecting: '연결 중…',
      helper: '앱이 관리하는 rclone S3 리모트를 만들어 추가 입력 없이 마운트할 수 있게 합니다.',
    },
  },
  sftp: {
    kicker: 'SFTP / SSH',
    heading: 'SSH 파일 전송 마운트',
    status: { ready: '연결 가능', connected: '연결됨' },
    fields: {
      host: {
        label: '호스트',
        placeholder: '192.168.1.20 또는 files.example.com',
        helper: 'SFTP 서버의 호스트 이름이나 IP 주소입니다. 필수 항목입니다.',
      },
      user: {
        label: '사용자 이름',
        placeholder: 'deploy',
        helper: 'SSH 로그인 이름입니다. 비워 두면 운영 체제의 사용자 이름을 사용합니다.',
      },
      port: {
        label: '포트',
        placeholder: '22',
        helper: 'SSH 포트입니다. 비워 두면 기본값(22)을 사용합니다.',
      },
      keyFile: {
        label: 'SSH 키 파일',
        placeholder: 'config/id_ed25519',
        helper: 'SSH 개인 키의 절대 경로입니다. 비워 두면 ssh-agent나 기본 키(~/.ssh/id_rsa)를 사용합니다.',
      },
    },
    button: {
      connect: 'SFTP 연결',
      reconnect: 'SFTP 다시 연결',
      connecting: '연결 중…',
      helper:
        '앱이 관리하는 rclone SFTP 리모트를 만들어 마운트할 수 있게 합니다. SSH 키 인증을 우선 사용하며, 키 파일을 지정하지 않으면 ssh-agent를 사용합니다.',
    },
  },
};
